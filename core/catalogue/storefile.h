#ifndef STOREFILE_H
#define STOREFILE_H

#include "filedescriptor.h"

#include <QFile>
#include <QString>

// One of a design store's two files, opened for reading; owns its file descriptor, which it
// closes when it goes.
//
// Only a regular file is a store file. A named pipe would block its open until a writer came,
// and a read of it for good; a device such as /dev/zero has no size and endless data; a
// folder opens but cannot be read. Each is refused, with a reason, before any byte of it is
// read: the open does not wait (O_NONBLOCK, which is then cleared for the reads), and the open
// file's own status decides, whatever its path named when it was looked at. A symbolic link to
// a regular file is followed, as the store's application may keep its files elsewhere.
class StoreFile
{
public:
    enum class Status {
        Open,       // a regular file, open for reading
        Missing,    // nothing at the path
        NotRegular, // a folder, a named pipe, a device or a socket
        CannotOpen  // there, but it could not be opened or asked
    };

    static StoreFile open(const QString &path);

    Status status() const;
    bool isOpen() const;
    // The open descriptor, or -1.
    int descriptor() const;
    // Hands the descriptor to the caller, who closes it from then on; -1 when not open.
    int release();
    // Hands the descriptor to file, opened for reading with the extra flags (Unbuffered, say),
    // which closes it from then on; false when there is no descriptor or file will not take it.
    bool handTo(QFile &file, QIODevice::OpenMode flags = {});
    // Why the file is not open, naming its path, for the user; empty when it is open.
    QString problem() const;

private:
    StoreFile() = default;

    FileDescriptor fd;
    Status fileStatus = Status::CannotOpen;
    QString reason;
};

#endif
