#include "leftovers.h"

#include "filedescriptor.h"
#include "folderentries.h"
#include "folderopening.h"
#include "hiddenname.h"

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int FileFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

bool sameEntry(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Locks the open entry without waiting: true only where no one holds it.
bool lockIfFree(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

// Removes the entry name of the folder handle, which fd has open and locked, if name still is
// that entry.
void removeEntry(int handle, const QByteArray &name, int fd, int flags)
{
    struct stat opened, named;
    if (::fstat(fd, &opened) == 0
        && ::fstatat(handle, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
        && sameEntry(opened, named)) {
        ::unlinkat(handle, name.constData(), flags);
    }
}

// Opens the regular file name in the folder handle, or nothing.
FileDescriptor openRegularFile(int handle, const QByteArray &name)
{
    FileDescriptor file(::openat(handle, name.constData(), FileFlags));
    struct stat status;
    if (file.isOpen() && (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)))
        return FileDescriptor();
    return file;
}

// Removes the empty files and empty folders in the names folder handle, as NameClaims made
// them.
void removeClaimsIn(int handle)
{
    for (const QByteArray &name : FolderEntries::of(handle)) {
        struct stat status;
        if (::fstatat(handle, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISREG(status.st_mode) && status.st_size == 0)
            ::unlinkat(handle, name.constData(), 0);
        else if (S_ISDIR(status.st_mode))
            ::unlinkat(handle, name.constData(), AT_REMOVEDIR); // only if it is empty
    }
}

// Whether the folder handle holds a lock file of that name that someone holds, or one whose
// lock cannot be asked.
bool holdsLiveLock(int handle, const QByteArray &lockFile)
{
    const FileDescriptor file = openRegularFile(handle, lockFile);
    if (!file.isOpen())
        return errno != ENOENT && errno != ELOOP && errno != ENOTDIR && errno != 0;
    return !lockIfFree(file.get());
}

} // namespace

void Leftovers::madeEmpty(const QByteArray &identity)
{
    sweptFolders.insert(identity);
}

void Leftovers::removeIn(int handle, const QByteArray &identity)
{
    if (sweptFolders.contains(identity))
        return;
    sweptFolders.insert(identity);
    for (const QByteArray &name : FolderEntries::of(handle)) {
        const HiddenName::Kind kind = HiddenName::parse(name).kind();
        if (kind == HiddenName::Kind::PartFile || kind == HiddenName::Kind::LockFile) {
            const FileDescriptor file = openRegularFile(handle, name);
            if (file.isOpen() && lockIfFree(file.get()))
                removeEntry(handle, name, file.get(), 0);
        } else if (kind == HiddenName::Kind::NamesFolder) {
            const FileDescriptor folder = FolderOpening::inside(handle, name);
            if (folder.isOpen() && lockIfFree(folder.get()) && !dropIsLive(handle, name)) {
                removeClaimsIn(folder.get());
                removeEntry(handle, name, folder.get(), AT_REMOVEDIR);
            }
        }
    }
}

bool Leftovers::dropIsLive(int handle, const QByteArray &namesFolder)
{
    const auto known = liveDrops.constFind(namesFolder);
    if (known != liveDrops.cend())
        return *known;
    // The lock file is in the drop folder: this folder or one above it, up to the root. A folder
    // above that cannot be read leaves the question open, and the names folder stays.
    const QByteArray lockFile = HiddenName::parse(namesFolder).as(HiddenName::Kind::LockFile);
    bool live = true;
    FileDescriptor at = FolderOpening::inside(handle, ".");
    struct stat here;
    for (int level = 0; at.isOpen() && ::fstat(at.get(), &here) == 0 && level < PATH_MAX / 2;
         ++level) {
        errno = 0;
        if (holdsLiveLock(at.get(), lockFile))
            break;
        FileDescriptor up(::openat(at.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat above;
        if (!up.isOpen() || ::fstat(up.get(), &above) != 0)
            break;
        if (sameEntry(here, above)) {
            live = false; // the root: no live lock anywhere above
            break;
        }
        at = std::move(up);
    }
    liveDrops.insert(namesFolder, live);
    return live;
}
