#include "lastexportfolder.h"

#include <QFileInfo>
#include <QSettings>

namespace {

const QString key = QStringLiteral("export/lastFolder");

// The tool's own settings file, whichever program of it asks.
QSettings settings()
{
    return QSettings(QStringLiteral("velk"), QStringLiteral("velk-extractor"));
}

} // namespace

QString LastExportFolder::path()
{
    QString folder = settings().value(key).toString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    return folder;
}

void LastExportFolder::remember(const QString &folder)
{
    settings().setValue(key, folder);
}
