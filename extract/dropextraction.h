#ifndef DROPEXTRACTION_H
#define DROPEXTRACTION_H

#include "dragpayload.h"

#include <QDataStream>
#include <QFile>
#include <QSet>
#include <QString>
#include <QStringList>

// One drop of a catalogue drag on a folder: walks the payload front to back, creates a folder
// for every folder entry and writes one .mlt file per design entry, and notes what it could not
// export. Nothing it creates lies outside the drop folder.
//
// Placement: a folder entry that follows a design entry starts again from the drop folder; one
// that follows a folder entry nests inside it; an end-of-folder entry goes back to the folder
// that contained the folder it ends. A design is written into the current folder.
class DropExtraction
{
public:
    DropExtraction(const QString &designsPath, const QString &dropFolder);

    void run(DragPayload &payload);

    // Names of the folders and designs that could not be exported, in payload order.
    QStringList failures() const;

private:
    void enterFolder(const QString &name);
    void leaveFolder();
    void exportDesign(const DragPayload::Entry &design);
    bool readDesign(const DragPayload::Entry &design, QByteArray &mlt);
    QString claimFilePath(const QString &name);

    static QString pathComponent(QString name);
    static QString childPath(const QString &folder, const QString &name);
    static bool replaceFile(const QString &folder, const QString &path,
                            const QByteArray &bytes);

    QFile designFile;
    QDataStream designData;
    const QString dropFolder;
    QString currentFolder;
    QStringList enclosingFolders; // of each open folder entry, innermost last
    bool folderRun = false;
    QSet<QString> claimedPaths;   // .mlt files this drop has written or tried to
    QStringList failed;
};

#endif
