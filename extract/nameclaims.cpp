#include "nameclaims.h"

#include <QRandomGenerator>

#include <cerrno>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Makes the entry entryName in the folder handle: an empty folder for a name that ends in "/",
// else an empty file. Returns 0, or errno (EEXIST: the file system has an entry of that name
// already, as it compares names).
int makeEntry(int handle, QByteArray entryName)
{
    if (entryName.endsWith('/')) {
        entryName.chop(1);
        return ::mkdirat(handle, entryName.constData(), 0700) == 0 ? 0 : errno;
    }
    const int fd = ::openat(handle, entryName.constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

// Removes every entry in the folder handle (empty files and folders), and closes the handle.
void removeEntriesIn(int handle)
{
    DIR *folder = ::fdopendir(handle);
    if (!folder) {
        ::close(handle);
        return;
    }
    std::vector<QByteArray> names;
    while (const dirent *entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
    }
    for (const QByteArray &name : names) {
        if (::unlinkat(handle, name.constData(), 0) != 0)
            ::unlinkat(handle, name.constData(), AT_REMOVEDIR);
    }
    ::closedir(folder);
}

} // namespace

NameClaims::NameClaims()
    : standInName(".velk-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36)
                  + ".names")
{
}

QByteArray NameClaims::claim(int handle, const QByteArray &identity, int folder,
                             const QByteArray &name)
{
    QByteArray fileName = name + ".mlt";
    if (take(handle, identity, folder, fileName))
        return fileName;
    int &copy = nextCopy[identity + name];
    for (copy = std::max(copy, 2);; ++copy) {
        fileName = name + " (" + QByteArray::number(copy) + ").mlt";
        if (take(handle, identity, folder, fileName)) {
            ++copy;
            return fileName;
        }
    }
}

bool NameClaims::claimFolder(int handle, const QByteArray &identity, int folder,
                             const QByteArray &name)
{
    return take(handle, identity, folder, name + '/');
}

void NameClaims::release(const std::function<int(int)> &openFolder)
{
    for (int folder : standIns) {
        const int handle = openFolder(folder);
        if (handle < 0)
            continue;
        const int hidden = ::openat(handle, standInName.constData(), FolderFlags);
        if (hidden >= 0)
            removeEntriesIn(hidden);
        ::unlinkat(handle, standInName.constData(), AT_REMOVEDIR);
        ::close(handle);
    }
    standIns.clear();
}

bool NameClaims::take(int handle, const QByteArray &identity, int folder,
                      const QByteArray &entryName)
{
    const QByteArray key = identity + entryName;
    if (claimed.contains(key)
        || (folds(handle, identity, folder) && !takeFolded(handle, folder, entryName)))
        return false;
    claimed.insert(key);
    return true;
}

bool NameClaims::folds(int handle, const QByteArray &identity, int folder)
{
    const QByteArray device = identity.left(sizeof(dev_t));
    const auto known = foldingDevices.constFind(device);
    if (known != foldingDevices.constEnd())
        return *known;

    // Whether "A" finds the file "a". A folder where nothing can be made cannot be asked; no
    // file can be written there either, and the next folder of its device is asked instead.
    const size_t standInsBefore = standIns.size();
    const int hidden = openStandIn(handle, folder);
    if (hidden < 0)
        return false;
    bool folding = false;
    const bool asked = makeEntry(hidden, "a") == 0;
    if (asked) {
        struct stat status;
        folding = ::fstatat(hidden, "A", &status, AT_SYMLINK_NOFOLLOW) == 0;
        ::unlinkat(hidden, "a", 0);
    }
    ::close(hidden);
    if (!folding && standIns.size() > standInsBefore) {
        ::unlinkat(handle, standInName.constData(), AT_REMOVEDIR);
        standIns.pop_back();
    }
    if (asked)
        foldingDevices.insert(device, folding);
    return folding;
}

bool NameClaims::takeFolded(int handle, int folder, const QByteArray &entryName)
{
    const int hidden = openStandIn(handle, folder);
    if (hidden < 0)
        return true; // cannot be asked: then nothing can be made here either
    const int error = makeEntry(hidden, entryName);
    ::close(hidden);
    return error != EEXIST;
}

int NameClaims::openStandIn(int handle, int folder)
{
    int hidden = ::openat(handle, standInName.constData(), FolderFlags);
    if (hidden >= 0 || errno != ENOENT)
        return hidden;
    if (::mkdirat(handle, standInName.constData(), 0700) != 0)
        return -1;
    standIns.push_back(folder);
    hidden = ::openat(handle, standInName.constData(), FolderFlags);
    return hidden;
}
