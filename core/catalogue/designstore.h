#ifndef DESIGNSTORE_H
#define DESIGNSTORE_H

#include <QString>

// Where a design store lives: a folder that holds designs.idx, the index, and designs.bin, the
// component records. The window and the command-line exporter decide it once and hand its
// paths to whatever reads the store.
class DesignStore
{
public:
    explicit DesignStore(const QString &folder);

    // save/ beside the executable, whatever the working directory.
    static QString defaultFolder();
    // The store folder that path names: the folder itself, or the folder of either of its two
    // files, so that a file manager's "open with" on designs.idx opens its store.
    static QString folderOf(const QString &path);

    QString folder() const;
    QString indexPath() const;
    QString dataPath() const;

private:
    QString storeFolder;
};

#endif
