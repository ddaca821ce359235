#include "filereplacer.h"

#include <QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int writeAll(int fd, const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        written += n;
    }
    return 0;
}

// A hidden name that no other writer will pick: random, so that writers in several processes
// never wait for each other.
QByteArray randomPartName()
{
    return ".velk-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".part";
}

// Whether folder holds an entry name; a regular file passes its permission bits on to part, as
// QSaveFile does.
bool takeOverExisting(int folder, const QByteArray &name, int part)
{
    struct stat existing;
    if (::fstatat(folder, name.constData(), &existing, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (S_ISREG(existing.st_mode))
        ::fchmod(part, existing.st_mode & 07777);
    return true;
}

// Gives the unnamed file part the name name in folder. Returns 0 or errno.
int linkPart(int part, int folder, const QByteArray &name)
{
    const QByteArray procPath = "/proc/self/fd/" + QByteArray::number(part);
    return ::linkat(AT_FDCWD, procPath.constData(), folder, name.constData(), AT_SYMLINK_FOLLOW)
            == 0
        ? 0
        : errno;
}

// Gives the unnamed file part a random hidden name in folder. Returns 0 or errno.
int linkPartHidden(int part, int folder, QByteArray &partName)
{
    for (;;) {
        partName = randomPartName();
        const int error = linkPart(part, folder, partName);
        if (error != EEXIST)
            return error;
    }
}

// Creates a part file under a random hidden name. Returns its descriptor, or -1 with errno.
int createNamedPart(int folder, QByteArray &partName)
{
    for (;;) {
        partName = randomPartName();
        const int fd = ::openat(folder, partName.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
}

// Whether folder was removed after it was opened. ext4 refuses an unnamed file there with
// EPERM, which would tell the user "Operation not permitted" for a folder that is gone.
bool folderIsRemoved(int folder)
{
    const int error = errno;
    struct stat status;
    const bool removed = ::fstat(folder, &status) == 0 && status.st_nlink == 0;
    errno = error;
    return removed;
}

} // namespace

int FileReplacer::replace(int folder, const QByteArray &name, const QByteArray &bytes)
{
    QByteArray partName; // empty while the part file has no name
    int part = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (part < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
        part = createNamedPart(folder, partName);
    if (part < 0)
        return folderIsRemoved(folder) ? ENOENT : errno;

    int error = writeAll(part, bytes);
    bool placed = false;
    if (error == 0) {
        const bool exists = takeOverExisting(folder, name, part);
        if (partName.isEmpty()) {
            // A new name is linked to the complete file in one step, which costs less than a
            // rename; one that exists already, or appeared meanwhile, is renamed over.
            if (!exists) {
                error = linkPart(part, folder, name);
                placed = error == 0;
                if (error == EEXIST)
                    error = 0;
            }
            if (!placed && error == 0)
                error = linkPartHidden(part, folder, partName);
        }
    }
    if (::close(part) != 0 && error == 0)
        error = errno;
    if (!placed && error == 0
        && ::renameat(folder, partName.constData(), folder, name.constData()) != 0) {
        error = errno;
    }
    if (error != 0 && !partName.isEmpty())
        ::unlinkat(folder, partName.constData(), 0);
    if (error != 0 && placed)
        ::unlinkat(folder, name.constData(), 0);
    return error;
}
