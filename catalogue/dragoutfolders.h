#ifndef DRAGOUTFOLDERS_H
#define DRAGOUTFOLDERS_H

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
// Each process's folder has a lock file beside it, named after it, made before the folder and
// removed after it. On construction the folders of processes that ended without removing
// theirs (killed, say) are removed: those whose lock is stale, and those without a lock. Nothing
// is made until the first folder is asked for.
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
    bool makeProcessFolder();

    const QString base;
    QString processFolder; // empty until the first folder is asked for
    std::unique_ptr<QLockFile> lock;
    int folderCount = 0;
};

#endif
