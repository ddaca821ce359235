/*
 * Joins the store folder with fixed file names to give the paths of its files. Only folderOf()
 * consults the file system, and nothing here checks that a store exists.
 */
#include "designstore.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

const QString IndexName = QStringLiteral("designs.idx");
const QString DataName = QStringLiteral("designs.bin");

} // namespace

DesignStore::DesignStore(const QString &folder)
    : storeFolder(folder)
{
}

QString DesignStore::defaultFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/save");
}

QString DesignStore::folderOf(const QString &path)
{
    const QFileInfo info(path);
    // A folder that bears one of these names is itself the store; a missing "x/designs.idx" still
    // gives "x".
    if (!info.isDir() && (info.fileName() == IndexName || info.fileName() == DataName))
        return info.path();
    return path;
}

QString DesignStore::folder() const
{
    return storeFolder;
}

QString DesignStore::indexPath() const
{
    return storeFolder + QLatin1Char('/') + IndexName;
}

QString DesignStore::dataPath() const
{
    return storeFolder + QLatin1Char('/') + DataName;
}
