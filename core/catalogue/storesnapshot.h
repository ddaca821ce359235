#ifndef STORESNAPSHOT_H
#define STORESNAPSHOT_H

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class DesignStore;

// The identity of a design store's two files at one moment: for designs.idx and designs.bin
// each, whether it is there, and its device, inode, size and modification time in
// nanoseconds. The store's application saves either by writing a file in place (size and
// time change) or by writing a new file and renaming it over the old one (the inode changes),
// so two snapshots that compare equal saw the same bytes.
//
// The catalogue keeps the snapshot of what it loaded; an export compares it with the files it
// opens, so that a design is never read from a store other than the one the catalogue shows.
// A default-constructed snapshot is null: it names no store, and checking against it is off.
class StoreSnapshot
{
public:
    struct File
    {
        bool exists = false;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;

        bool operator==(const File &other) const;
        bool operator!=(const File &other) const { return !(*this == other); }

        // The file at path, or the open file fd; one that is not there or cannot be asked
        // does not exist, nor one that is not a regular file, which is never read as a store
        // file (StoreFile).
        static File at(const QString &path);
        static File ofDescriptor(int fd);
    };

    StoreSnapshot() = default;
    StoreSnapshot(const QString &indexPath, const File &index, const QString &dataPath,
                  const File &data);

    // Both files of store as they are now.
    static StoreSnapshot of(const DesignStore &store);

    // The same two files as they are now.
    StoreSnapshot now() const;

    bool isNull() const;
    QString indexPath() const;
    QString dataPath() const;
    File index() const;
    File data() const;

    bool operator==(const StoreSnapshot &other) const;
    bool operator!=(const StoreSnapshot &other) const { return !(*this == other); }

    // The snapshot as bytes, to travel to another process of this tool: a version, then each
    // file's absolute path and identity, little-endian. fromBytes gives back an equal snapshot,
    // and a null one for bytes that are not exactly one snapshot of a store: cut short, with
    // bytes after it, of another version, or naming a file by a relative path, which would
    // name another file in another process.
    QByteArray toBytes() const;
    static StoreSnapshot fromBytes(const QByteArray &bytes);

private:
    QString indexFilePath;
    QString dataFilePath;
    File indexFile;
    File dataFile;
};

#endif
