/*
 * Opens folders as owned, close-on-exec handles. beneath() asks openat2 for the whole path at
 * once; where that call is refused, nameByName() starts from a duplicate made by again() and steps
 * down with inside(). Either way a link at any level fails the open.
 */
#include "folderopening.h"

#include "platformconfig.h"
#include "systemerror.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if VELK_HAVE_OPENAT2
#include <linux/openat2.h>
#include <sys/syscall.h>
#endif

namespace {

FileDescriptor fail(int &error)
{
    error = errno;
    return FileDescriptor();
}

FileDescriptor nameByName(int folder, const QByteArray &path, int &error)
{
    FileDescriptor inner = FolderOpening::again(folder, error);
    // For "a/bc" this opens "a" (start 0, end 1), then "bc" (start 2, end 4), and ends at start 5.
    // Each assignment closes the parent's handle, but only after the child was opened from it.
    for (qsizetype start = 0; inner && start <= path.size();) {
        qsizetype end = path.indexOf('/', start);
        if (end < 0)
            end = path.size();
        inner = FolderOpening::inside(inner.get(), path.mid(start, end - start), error);
        start = end + 1;
    }
    return inner;
}

} // namespace

FileDescriptor FolderOpening::inside(int folder, const QByteArray &name)
{
    return FileDescriptor(
        ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

FileDescriptor FolderOpening::inside(int folder, const QByteArray &name, int &error)
{
    FileDescriptor handle = inside(folder, name);
    if (handle) {
        error = 0;
        return handle;
    }
    // Saved before fstatat(), which may overwrite errno.
    error = errno;
    struct stat status;
    if (::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISLNK(status.st_mode)) {
        error = ELOOP;
    }
    return handle;
}

FileDescriptor FolderOpening::beneath(int folder, const QByteArray &path, int &error)
{
#if VELK_HAVE_OPENAT2
    struct open_how how = {};
    how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH;
    FileDescriptor handle(int(::syscall(SYS_openat2, folder, path.constData(), &how, sizeof how)));
    if (handle) {
        error = 0;
        return handle;
    }
    // These four can mean that the call itself is unavailable, so the walk by name gets its turn;
    // another errno, such as ENOENT or ELOOP, is final.
    if (errno != ENOSYS && errno != EPERM && errno != EINVAL && errno != E2BIG)
        return fail(error);
#endif
    return nameByName(folder, path, error);
}

FileDescriptor FolderOpening::again(int folder, int &error)
{
    FileDescriptor handle(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (!handle)
        return fail(error);
    error = 0;
    return handle;
}

QString FolderOpening::failureText(int error)
{
    return error == ELOOP ? tr("is a symbolic link") : SystemError::text(error);
}
