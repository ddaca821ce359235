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

// Gives part the permission bits of the regular file it replaces, as QSaveFile does.
void keepPermissions(int folder, const QByteArray &name, int part)
{
    struct stat existing;
    if (::fstatat(folder, name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISREG(existing.st_mode)) {
        ::fchmod(part, existing.st_mode & 07777);
    }
}

// Gives the unnamed file part a random hidden name in folder. Returns 0 or errno.
int linkPart(int part, int folder, QByteArray &partName)
{
    const QByteArray procPath = "/proc/self/fd/" + QByteArray::number(part);
    for (;;) {
        partName = randomPartName();
        if (::linkat(AT_FDCWD, procPath.constData(), folder, partName.constData(),
                     AT_SYMLINK_FOLLOW) == 0) {
            return 0;
        }
        if (errno != EEXIST)
            return errno;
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

} // namespace

int FileReplacer::replace(int folder, const QByteArray &name, const QByteArray &bytes)
{
    QByteArray partName; // empty while the part file has no name
    int part = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (part < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
        part = createNamedPart(folder, partName);
    if (part < 0)
        return errno;

    int error = writeAll(part, bytes);
    if (error == 0) {
        keepPermissions(folder, name, part);
        if (partName.isEmpty())
            error = linkPart(part, folder, partName);
    }
    if (::close(part) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::renameat(folder, partName.constData(), folder, name.constData()) != 0)
        error = errno;
    if (error != 0 && !partName.isEmpty())
        ::unlinkat(folder, partName.constData(), 0);
    return error;
}
