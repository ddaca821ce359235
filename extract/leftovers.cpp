#include "leftovers.h"

#include "descriptor.h"

#include <cerrno>
#include <climits>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Kind { None, PartFile, NamesFolder, LockFile };

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr int FileFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// The digits of a 64-bit number in base 36, as the tool's names carry them: 1 to 13 of 0-9, a-z.
bool areDigits(const QByteArray &digits)
{
    if (digits.isEmpty() || digits.size() > 13)
        return false;
    for (char c : digits) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

// Which of the tool's names name is, if it is one at all.
Kind kindOf(const QByteArray &name)
{
    static const QByteArray prefix = QByteArrayLiteral(".velk-");
    if (!name.startsWith(prefix))
        return Kind::None;
    const qsizetype dot = name.lastIndexOf('.');
    if (dot <= prefix.size() || !areDigits(name.mid(prefix.size(), dot - prefix.size())))
        return Kind::None;
    const QByteArray suffix = name.mid(dot);
    if (suffix == ".part")
        return Kind::PartFile;
    if (suffix == ".names")
        return Kind::NamesFolder;
    if (suffix == ".lock")
        return Kind::LockFile;
    return Kind::None;
}

// The names folder's lock file, in its drop folder.
QByteArray lockFileOf(const QByteArray &namesFolder)
{
    return namesFolder.chopped(qsizetype(sizeof ".names" - 1)) + ".lock";
}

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
Descriptor openRegularFile(int handle, const QByteArray &name)
{
    Descriptor file(::openat(handle, name.constData(), FileFlags));
    struct stat status;
    if (file.isOpen() && (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)))
        return Descriptor();
    return file;
}

// The names of the folder handle's entries, read through a handle of their own.
std::vector<QByteArray> entriesOf(int handle)
{
    std::vector<QByteArray> names;
    const int own = ::openat(handle, ".", FolderFlags);
    if (own < 0)
        return names;
    DIR *folder = ::fdopendir(own);
    if (!folder) {
        ::close(own);
        return names;
    }
    while (const dirent *entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(folder);
    return names;
}

// Removes the empty files and empty folders in the names folder handle, as NameClaims made
// them.
void removeClaimsIn(int handle)
{
    for (const QByteArray &name : entriesOf(handle)) {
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
    const Descriptor file = openRegularFile(handle, lockFile);
    if (!file.isOpen())
        return errno != ENOENT && errno != ELOOP && errno != ENOTDIR && errno != 0;
    return !lockIfFree(file.get());
}

} // namespace

void Leftovers::removeIn(int handle, const QByteArray &identity)
{
    if (sweptFolders.contains(identity))
        return;
    sweptFolders.insert(identity);
    for (const QByteArray &name : entriesOf(handle)) {
        const Kind kind = kindOf(name);
        if (kind == Kind::PartFile || kind == Kind::LockFile) {
            const Descriptor file = openRegularFile(handle, name);
            if (file.isOpen() && lockIfFree(file.get()))
                removeEntry(handle, name, file.get(), 0);
        } else if (kind == Kind::NamesFolder) {
            const Descriptor folder(::openat(handle, name.constData(), FolderFlags));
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
    const QByteArray lockFile = lockFileOf(namesFolder);
    bool live = true;
    Descriptor at(::openat(handle, ".", FolderFlags));
    struct stat here;
    for (int level = 0; at.isOpen() && ::fstat(at.get(), &here) == 0 && level < PATH_MAX / 2;
         ++level) {
        errno = 0;
        if (holdsLiveLock(at.get(), lockFile))
            break;
        Descriptor up(::openat(at.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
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
