#ifndef LASTEXPORTFOLDER_H
#define LASTEXPORTFOLDER_H

#include <QString>

// The folder the user last exported to by choosing it, remembered between runs in the user's
// settings (QSettings of the application), so that the next choice starts there and the
// catalogue can offer to export there again.
class LastExportFolder
{
public:
    // The folder remembered; empty when there is none, or when it is no longer a folder.
    static QString path();
    static void remember(const QString &folder);
};

#endif
