#include "filereplacer.h"

#include "filedescriptor.h"
#include "fullwrite.h"
#include "hiddenname.h"
#include "platformconfig.h"

#include <atomic>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray randomPartName()
{
    return HiddenName::random().as(HiddenName::Kind::PartFile);
}

// Whether folder was removed after it was opened. ext4 refuses an unnamed file there with
// EPERM, which would tell the user "Operation not permitted" for a folder that is gone. Keeps
// errno.
bool folderIsRemoved(int folder)
{
    const int error = errno;
    struct stat status;
    const bool removed = ::fstat(folder, &status) == 0 && status.st_nlink == 0;
    errno = error;
    return removed;
}

// Whether folder holds an entry name; a regular file passes its permission bits on to part, as
// cp does without -p: a set-user-ID, set-group-ID or sticky bit that another user set on a file
// in a folder they may write is not handed to a file of the user who replaces it.
bool takeOverExisting(int folder, const QByteArray &name, int part)
{
    struct stat existing;
    if (::fstatat(folder, name.constData(), &existing, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (S_ISREG(existing.st_mode))
        ::fchmod(part, existing.st_mode & 0777);
    return true;
}

// Creates a part file under a random hidden name, locked. Returns it, or nothing with errno.
// A file that Leftovers locked or removed between its making and its locking is left to it.
// Where the file system has no locks, the part file is not locked; then Leftovers cannot lock
// it either, and leaves it.
FileDescriptor createLockedPart(int folder, QByteArray &partName)
{
    for (;;) {
        partName = randomPartName();
        FileDescriptor part(::openat(folder, partName.constData(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!part.isOpen() && errno == EEXIST)
            continue;
        if (!part.isOpen())
            return part;
        if (::flock(part.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK)
                continue;
            return part;
        }
        struct stat status;
        if (::fstat(part.get(), &status) == 0 && status.st_nlink > 0)
            return part;
    }
}

// Closes the part file, which holds its bytes under the name partName, and renames it over
// name. The lock stays until then: a duplicate keeps it while the close reports a write that
// failed. Returns 0 or errno; the part file is gone then.
int renameOver(int folder, FileDescriptor &part, const QByteArray &partName, const QByteArray &name)
{
    const FileDescriptor lock(::fcntl(part.get(), F_DUPFD_CLOEXEC, 0));
    int error = part.close();
    if (error == 0 && ::renameat(folder, partName.constData(), folder, name.constData()) != 0)
        error = errno;
    if (error != 0)
        ::unlinkat(folder, partName.constData(), 0);
    return error;
}

// Closes the part file, as renameOver() does, and gives it the name name only where that is
// free. Where the file system cannot rename without replacing (RENAME_NOREPLACE), the part file
// is linked instead, which is as atomic; where it can do neither (FUSE's exFAT), it is asked
// whether the name is free just before the rename. Returns 0, EEXIST or errno; the part file is gone then.
int renameNew(int folder, FileDescriptor &part, const QByteArray &partName, const QByteArray &name)
{
    const FileDescriptor lock(::fcntl(part.get(), F_DUPFD_CLOEXEC, 0));
    int error = part.close();
    if (error == 0) {
        if (::renameat2(folder, partName.constData(), folder, name.constData(), RENAME_NOREPLACE)
            == 0) {
            return 0;
        }
        error = errno;
        if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) {
            error = ::linkat(folder, partName.constData(), folder, name.constData(), 0) == 0
                ? 0
                : errno;
        }
        if (error == EPERM || error == ENOSYS || error == EOPNOTSUPP) {
            struct stat status;
            if (::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0)
                error = EEXIST;
            else if (::renameat(folder, partName.constData(), folder, name.constData()) == 0)
                return 0;
            else
                error = errno;
        }
    }
    ::unlinkat(folder, partName.constData(), 0);
    return error;
}

#if VELK_HAVE_O_TMPFILE
// linkPart()'s answer where this process can give an unnamed file no name at all.
constexpr int CannotLink = -1;

// How this process gives an unnamed file a name: learnt from the first file that needs it, and
// kept, so that each later file costs one attempt. A build without linking by descriptor
// starts where a kernel that refuses it would leave it.
enum class Linking { ByDescriptor, ThroughProc, Impossible };
std::atomic<Linking> unnamedLinking{VELK_HAVE_AT_EMPTY_PATH ? Linking::ByDescriptor
                                                            : Linking::ThroughProc};

// Whether a failed link of an unnamed file is the kernel's refusal to link it this way (ENOENT
// for a descriptor without CAP_DAC_READ_SEARCH before Linux 6.10, or for /proc that is not
// there) rather than a fault of the folder.
bool refusedThisWay(int folder)
{
    return errno == ENOENT && !folderIsRemoved(folder);
}

// Gives the unnamed file part the name name in folder. Returns 0, errno, or CannotLink.
int linkPart(int part, int folder, const QByteArray &name)
{
    Linking way = unnamedLinking.load(std::memory_order_relaxed);
#if VELK_HAVE_AT_EMPTY_PATH
    if (way == Linking::ByDescriptor) {
        if (::linkat(part, "", folder, name.constData(), AT_EMPTY_PATH) == 0)
            return 0;
        if (!refusedThisWay(folder))
            return errno;
        unnamedLinking.compare_exchange_strong(way, Linking::ThroughProc);
        way = Linking::ThroughProc;
    }
#endif
    if (way == Linking::ThroughProc) {
        const QByteArray procPath = "/proc/self/fd/" + QByteArray::number(part);
        if (::linkat(AT_FDCWD, procPath.constData(), folder, name.constData(), AT_SYMLINK_FOLLOW)
            == 0) {
            return 0;
        }
        if (!refusedThisWay(folder))
            return errno;
        unnamedLinking.store(Linking::Impossible, std::memory_order_relaxed);
    }
    return CannotLink;
}

// Gives the unnamed file part a random hidden name in folder. Returns as linkPart() does.
int linkPartHidden(int part, int folder, QByteArray &partName)
{
    for (;;) {
        partName = randomPartName();
        const int error = linkPart(part, folder, partName);
        if (error != EEXIST)
            return error;
    }
}

// Writes through an unnamed file. Returns as replace() does, or CannotLink with nothing left
// behind.
int replaceUnnamed(int folder, const QByteArray &name, const QByteArray &bytes,
                   FileDescriptor &part)
{
    int error = FullWrite::write(part.get(), bytes);
    if (error != 0)
        return error;
    // A new name is linked to the complete file in one step, which costs less than a rename
    // and than asking first; one that exists already is renamed over, and passes on its
    // permission bits.
    error = linkPart(part.get(), folder, name);
    if (error == 0) {
        error = part.close();
        if (error != 0)
            ::unlinkat(folder, name.constData(), 0);
        return error;
    }
    if (error != EEXIST)
        return error;
    takeOverExisting(folder, name, part.get());
    // Locked before it has a name, so that no moment shows it unlocked under one.
    ::flock(part.get(), LOCK_EX);
    QByteArray partName;
    error = linkPartHidden(part.get(), folder, partName);
    return error == 0 ? renameOver(folder, part, partName, name) : error;
}

// Writes through an unnamed file, linked only where the name is free. Returns as create() does,
// or CannotLink with nothing left behind.
int createUnnamed(int folder, const QByteArray &name, const QByteArray &bytes, FileDescriptor &part)
{
    int error = FullWrite::write(part.get(), bytes);
    if (error != 0)
        return error;
    error = linkPart(part.get(), folder, name);
    if (error != 0)
        return error;
    error = part.close();
    if (error != 0)
        ::unlinkat(folder, name.constData(), 0);
    return error;
}
#endif

// Writes bytes into a locked part file with a hidden name in folder; the part file's handle,
// or none and error says why (nothing is left behind then).
FileDescriptor writtenPart(int folder, const QByteArray &bytes, QByteArray &partName, int &error)
{
    FileDescriptor part = createLockedPart(folder, partName);
    if (!part.isOpen()) {
        error = folderIsRemoved(folder) ? ENOENT : errno;
        return part;
    }
    error = FullWrite::write(part.get(), bytes);
    if (error != 0) {
        ::unlinkat(folder, partName.constData(), 0);
        part.reset();
    }
    return part;
}

// Writes through a part file with a hidden name, named only where the name is free.
int createNamed(int folder, const QByteArray &name, const QByteArray &bytes)
{
    QByteArray partName;
    int error = 0;
    FileDescriptor part = writtenPart(folder, bytes, partName, error);
    if (!part.isOpen())
        return error;
    return renameNew(folder, part, partName, name);
}

// Writes through a part file with a hidden name.
int replaceNamed(int folder, const QByteArray &name, const QByteArray &bytes)
{
    QByteArray partName;
    int error = 0;
    FileDescriptor part = writtenPart(folder, bytes, partName, error);
    if (!part.isOpen())
        return error;
    takeOverExisting(folder, name, part.get());
    return renameOver(folder, part, partName, name);
}

// Puts the file in place through an unnamed file where the file system has them, else through
// a part file with a hidden name: over an entry of the name where replacing, else only where
// the name is free.
int putInPlace(int folder, const QByteArray &name, const QByteArray &bytes, bool replacing)
{
#if VELK_HAVE_O_TMPFILE
    if (unnamedLinking.load(std::memory_order_relaxed) != Linking::Impossible) {
        FileDescriptor part(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
        if (part.isOpen()) {
            const int error = replacing ? replaceUnnamed(folder, name, bytes, part)
                                        : createUnnamed(folder, name, bytes, part);
            if (error != CannotLink)
                return error;
        } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return folderIsRemoved(folder) ? ENOENT : errno;
        }
    }
#endif
    return replacing ? replaceNamed(folder, name, bytes) : createNamed(folder, name, bytes);
}

} // namespace

int FileReplacer::replace(int folder, const QByteArray &name, const QByteArray &bytes)
{
    return putInPlace(folder, name, bytes, true);
}

int FileReplacer::create(int folder, const QByteArray &name, const QByteArray &bytes)
{
    return putInPlace(folder, name, bytes, false);
}
