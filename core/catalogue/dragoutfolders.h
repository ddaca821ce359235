#ifndef DRAGOUTFOLDERS_H
#define DRAGOUTFOLDERS_H

#include "filedescriptor.h"

#include <QByteArray>
#include <QLockFile>
#include <QString>

#include <memory>

// The folders that files dragged out of the tool are made in: one fresh, empty folder per
// drag, inside a folder of this process's own under the base folder (by default
// "velk-extractor-drag-out" in the user's runtime folder, or in the cache folder when the
// runtime folder cannot be used). A target such as a file manager copies the files after the
// drop has been answered, so the folders outlive each drag; they are removed with this
// object.
//
// The base folder is used only when it is a folder of this user's with mode 0700, not a
// symbolic link; a missing one is made so. Any other base folder is left as it is, neither
// cleaned nor used: the folders go instead into a replacement that mkdtemp makes beside it,
// named after it with "-" and six letters or digits ("velk-extractor-drag-out-Ab12Cd"),
// removed with this object. basePath() names the folder in use.
//
// Each process's folder is named "<pid>-<8 hex digits>" and has a lock file beside it, named
// after it with ".lock", made before the folder and removed after it. On construction what
// processes that ended without removing theirs (killed, say) left is removed, from the base
// folder and from replacements beside it that are private folders of this user's: the
// folders of those names whose lock is stale or missing, with those locks, and emptied
// replacements. Nothing of any other name is touched. No symbolic link is followed: one is
// removed as a link, and removal does not enter another file system mounted inside. Nothing is
// made until the first folder is asked for.
class DragOutFolders
{
public:
    DragOutFolders();
    explicit DragOutFolders(const QString &basePath);
    ~DragOutFolders();
    DragOutFolders(const DragOutFolders &) = delete;
    DragOutFolders &operator=(const DragOutFolders &) = delete;

    static QString defaultBasePath();
    QString basePath() const;

    // A new empty folder, made now, that no other drag uses; empty when it cannot be made.
    QString newFolder();

private:
    void removeLeftovers();
    bool openFolderInUse();
    bool usePrivateFolder(const QByteArray &path, bool made);
    bool makeProcessFolder();

    const QString base;
    QString folderInUse; // the base folder or its replacement, once the first folder is asked for
    FileDescriptor folderInUseHandle;
    QByteArray processName; // empty until the first folder is asked for
    FileDescriptor processHandle;
    std::unique_ptr<QLockFile> lock;
    int folderCount = 0;
};

#endif
