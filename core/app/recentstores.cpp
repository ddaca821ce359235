/*
 * Keeps the list of store folders under a single settings key, reading it afresh on each call and
 * holding nothing in memory. Reading hides folders whose index is gone, but remember() works on
 * the unfiltered list, so a store on an unplugged disk keeps its place and shows again later.
 */
#include "recentstores.h"

#include "designstore.h"

#include <QFileInfo>
#include <QSettings>

namespace {

const QString key = QStringLiteral("stores/recent");

// The tool's own settings file, whichever program of it asks.
QSettings settings()
{
    return QSettings(QStringLiteral("velk"), QStringLiteral("velk-extractor"));
}

} // namespace

QStringList RecentStores::folders()
{
    QStringList present;
    const QStringList remembered = settings().value(key).toStringList();
    for (const QString &folder : remembered) {
        if (!folder.isEmpty() && QFileInfo::exists(DesignStore(folder).indexPath()))
            present.append(folder);
    }
    return present;
}

QString RecentStores::last()
{
    const QStringList present = folders();
    return present.isEmpty() ? QString() : present.first();
}

void RecentStores::remember(const QString &folder)
{
    QStringList remembered = settings().value(key).toStringList();
    // Folders match as exact strings: the same folder with a trailing slash would be a second
    // entry.
    remembered.removeAll(folder);
    remembered.prepend(folder);
    while (remembered.size() > Kept)
        remembered.removeLast();
    settings().setValue(key, remembered);
}
