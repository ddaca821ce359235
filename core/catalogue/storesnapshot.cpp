/*
 * Describes a store's two files by device, inode, size and modification time, without reading
 * their contents. A snapshot compared with its own now() shows whether either description has
 * changed. The byte form carries a snapshot elsewhere and back, and bytes that fail a check on the
 * way in give a null snapshot.
 */
#include "storesnapshot.h"

#include "designstore.h"

#include <QDataStream>
#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace {

// Anything but a regular file gives the default File, as a failed stat does, so a folder at the
// path compares equal to nothing being there.
StoreSnapshot::File fileOf(const struct stat &status)
{
    StoreSnapshot::File file;
    if (!S_ISREG(status.st_mode))
        return file;
    file.exists = true;
    file.device = quint64(status.st_dev);
    file.inode = quint64(status.st_ino);
    file.size = qint64(status.st_size);
    // Seconds are widened to 64 bits before the multiplication, so it cannot overflow a narrower
    // time type. 5 s and 20 ns give 5000000020.
    file.modifiedNs = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    return file;
}

// Written first and compared before anything else is read; a change to the fields or their order
// needs a new number.
constexpr quint16 BytesVersion = 1;
// A snapshot's bytes hold two paths; more than this is no snapshot of ours.
constexpr qsizetype MaxBytes = 64 * 1024;

// The order of the fields must match the reading operator below.
QDataStream &operator<<(QDataStream &out, const StoreSnapshot::File &file)
{
    return out << quint8(file.exists) << file.device << file.inode << file.size << file.modifiedNs;
}

QDataStream &operator>>(QDataStream &in, StoreSnapshot::File &file)
{
    quint8 exists = 0;
    in >> exists >> file.device >> file.inode >> file.size >> file.modifiedNs;
    // Only 0 and 1 are ever written here, so a 2 marks the bytes as corrupt; fromBytes() sees it
    // in the stream's status.
    if (exists > 1)
        in.setStatus(QDataStream::ReadCorruptData);
    file.exists = exists == 1;
    return in;
}

} // namespace

// The inode tells a file replaced by another of the same size and time from the one before.
bool StoreSnapshot::File::operator==(const File &other) const
{
    return exists == other.exists && device == other.device && inode == other.inode
        && size == other.size && modifiedNs == other.modifiedNs;
}

StoreSnapshot::File StoreSnapshot::File::at(const QString &path)
{
    struct stat status
    {
    };
    // stat follows a symbolic link, so the description is that of its target.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return fileOf(status);
}

StoreSnapshot::File StoreSnapshot::File::ofDescriptor(int fd)
{
    struct stat status
    {
    };
    if (fd < 0 || ::fstat(fd, &status) != 0)
        return {};
    return fileOf(status);
}

StoreSnapshot::StoreSnapshot(const QString &indexPath, const File &index, const QString &dataPath,
                             const File &data)
    : indexFilePath(indexPath)
    , dataFilePath(dataPath)
    , indexFile(index)
    , dataFile(data)
{
}

StoreSnapshot StoreSnapshot::of(const DesignStore &store)
{
    // The empty Files only fill the constructor's places; now() looks at both paths and replaces
    // them.
    return StoreSnapshot(store.indexPath(), {}, store.dataPath(), {}).now();
}

StoreSnapshot StoreSnapshot::now() const
{
    return StoreSnapshot(indexFilePath, File::at(indexFilePath), dataFilePath,
                         File::at(dataFilePath));
}

bool StoreSnapshot::isNull() const
{
    return indexFilePath.isEmpty() && dataFilePath.isEmpty();
}

QString StoreSnapshot::indexPath() const
{
    return indexFilePath;
}

QString StoreSnapshot::dataPath() const
{
    return dataFilePath;
}

StoreSnapshot::File StoreSnapshot::index() const
{
    return indexFile;
}

StoreSnapshot::File StoreSnapshot::data() const
{
    return dataFile;
}

bool StoreSnapshot::operator==(const StoreSnapshot &other) const
{
    // Paths are compared as text, so two spellings of one file's path make different snapshots.
    return indexFilePath == other.indexFilePath && dataFilePath == other.dataFilePath
        && indexFile == other.indexFile && dataFile == other.dataFile;
}

QByteArray StoreSnapshot::toBytes() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Version and byte order are fixed on both sides, so the bytes do not depend on the Qt release
    // or the machine.
    out.setVersion(QDataStream::Qt_6_0);
    out.setByteOrder(QDataStream::LittleEndian);
    out << BytesVersion << indexFilePath << indexFile << dataFilePath << dataFile;
    return bytes;
}

StoreSnapshot StoreSnapshot::fromBytes(const QByteArray &bytes)
{
    if (bytes.size() > MaxBytes)
        return {};
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    in.setByteOrder(QDataStream::LittleEndian);
    quint16 version = 0;
    in >> version;
    // Empty input leaves version at 0 and is refused here.
    if (version != BytesVersion)
        return {};
    StoreSnapshot snapshot;
    in >> snapshot.indexFilePath >> snapshot.indexFile >> snapshot.dataFilePath
        >> snapshot.dataFile;
    // Bytes left over are refused as well as missing ones. A relative path would name another file
    // after a change of working directory; an empty one is not absolute either, so a null
    // snapshot's bytes come back as null.
    if (in.status() != QDataStream::Ok || !in.atEnd()
        || !QDir::isAbsolutePath(snapshot.indexFilePath)
        || !QDir::isAbsolutePath(snapshot.dataFilePath)) {
        return {};
    }
    return snapshot;
}
