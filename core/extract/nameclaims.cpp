#include "nameclaims.h"

#include "existingfile.h"
#include "folderentries.h"
#include "folderopening.h"
#include "hiddenname.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// Makes the entry entryName in the folder handle: an empty folder for a name that ends in "/",
// else an empty file. Returns 0, or errno (EEXIST: the file system has an entry of that name
// already, as it compares names).
int makeEntry(int handle, QByteArray entryName)
{
    if (entryName.endsWith('/')) {
        entryName.chop(1);
        return ::mkdirat(handle, entryName.constData(), 0700) == 0 ? 0 : errno;
    }
    // A file made without opening it: one call, and nothing to close.
    return ::mknodat(handle, entryName.constData(), S_IFREG | 0600, 0) == 0 ? 0 : errno;
}

// Whether the file system of the folder handle sets case folding folder by folder, with a
// casefold flag that a folder's new folders inherit (ext4, tmpfs, f2fs; btrfs keeps flags but
// never folds), and keeps flags on this folder. Any other file system folds all its folders or
// none.
bool foldsByFolder(int handle, const FolderAttributes &folderAttributes)
{
    struct statfs fileSystem;
    if (::fstatfs(handle, &fileSystem) != 0)
        return false;
    const auto type = static_cast<unsigned long>(fileSystem.f_type);
    if (type != EXT4_SUPER_MAGIC && type != TMPFS_MAGIC && type != F2FS_SUPER_MAGIC
        && type != BTRFS_SUPER_MAGIC) {
        return false;
    }
    int flags = 0;
    return folderAttributes.read(handle, flags);
}

// Removes every entry in the folder handle (empty files and folders).
void removeEntriesIn(int handle)
{
    for (const QByteArray &name : FolderEntries::of(handle)) {
        if (::unlinkat(handle, name.constData(), 0) != 0)
            ::unlinkat(handle, name.constData(), AT_REMOVEDIR);
    }
}

// How often a hidden folder or lock file that another drop's Leftovers removed as it was made
// is made again.
constexpr int MakingAttempts = 8;

// Whether the open entry fd is still in its folder: Leftovers of another drop may have removed
// it between its making and its locking.
bool isLinked(int fd)
{
    struct stat status;
    return ::fstat(fd, &status) == 0 && status.st_nlink > 0;
}

// Opens the hidden folder name in the folder handle, made first if it is not there (made says
// so), and locks it; another drop's Leftovers holds it only while it removes it. Returns the
// handle, or none with errno.
FileDescriptor openLocked(int handle, const QByteArray &name, bool &made)
{
    for (int attempt = 0; attempt < MakingAttempts; ++attempt) {
        FileDescriptor hidden = FolderOpening::inside(handle, name);
        if (!hidden.isOpen()) {
            if (errno != ENOENT
                || (::mkdirat(handle, name.constData(), 0700) != 0 && errno != EEXIST)) {
                return FileDescriptor();
            }
            made = true;
            continue;
        }
        ::flock(hidden.get(), LOCK_EX);
        if (isLinked(hidden.get()))
            return hidden;
    }
    errno = ENOENT;
    return FileDescriptor();
}

// Makes the lock file name in the folder handle and locks it. Returns it, or nothing where it
// cannot be made or locked: then the drop goes on without.
FileDescriptor makeLocked(int handle, const QByteArray &name)
{
    for (int attempt = 0; attempt < MakingAttempts; ++attempt) {
        FileDescriptor file(::openat(handle, name.constData(),
                                     O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!file.isOpen())
            return file;
        if (::flock(file.get(), LOCK_EX) != 0) {
            ::unlinkat(handle, name.constData(), 0);
            return FileDescriptor();
        }
        if (isLinked(file.get()))
            return file;
    }
    return FileDescriptor();
}

// Whether the folder's file system finds an entry of the folder under its name with the case
// of its letters swapped: read alone. False where no entry has a letter of two cases.
bool foldsWithoutWriting(int handle)
{
    if (handle < 0)
        return false;
    for (const QByteArray &name : FolderEntries::of(handle)) {
        const QString decoded = QFile::decodeName(name);
        QString swapped = decoded;
        for (QChar &c : swapped)
            c = c.isUpper() ? c.toLower() : c.toUpper();
        if (swapped == decoded)
            continue;
        struct stat entry, other;
        return ::fstatat(handle, name.constData(), &entry, AT_SYMLINK_NOFOLLOW) == 0
            && ::fstatat(handle, QFile::encodeName(swapped).constData(), &other,
                         AT_SYMLINK_NOFOLLOW)
            == 0
            && entry.st_ino == other.st_ino && entry.st_dev == other.st_dev;
    }
    return false;
}

} // namespace

NameClaims::NameClaims(int dropFolder, const FolderAttributes &folderAttributes, Asking asking)
    : folderAttributes(folderAttributes)
    , asking(asking)
    , dropFolder(dropFolder)
    , standInName(HiddenName::random().as(HiddenName::Kind::NamesFolder))
    , lockName(HiddenName::parse(standInName).as(HiddenName::Kind::LockFile))
{
}

QByteArray NameClaims::claim(int handle, const QByteArray &identity, int folder,
                             const QString &name, const FileSystemNaming &naming, int &error,
                             Entries entries)
{
    QByteArray fileName = naming.fitted(name, QStringLiteral(".mlt"));
    error = take(handle, identity, folder, fileName, entries);
    if (error != EEXIST)
        return error == 0 ? fileName : QByteArray();
    int &copy = nextCopy[identity + fileName];
    for (copy = std::max(copy, 2);; ++copy) {
        fileName = naming.fitted(name, QStringLiteral(" (%1).mlt").arg(copy));
        error = take(handle, identity, folder, fileName, entries);
        if (error == 0) {
            ++copy;
            return fileName;
        }
        if (error != EEXIST)
            return QByteArray();
    }
}

bool NameClaims::claimFolder(int handle, const QByteArray &identity, int folder,
                             const QByteArray &name)
{
    return take(handle, identity, folder, name + '/') != EEXIST;
}

bool NameClaims::madeIn(int parentHandle, const QByteArray &parentIdentity, int parentFolder,
                        const QByteArray &identity)
{
    if (dropFolder < 0)
        return false;
    int error = 0;
    const bool parentFolds = folds(parentHandle, parentIdentity, parentFolder,
                                   claimsIn(parentIdentity), error);
    // Where the parent could not be asked, the new folder is asked itself as it takes a name.
    if (error != 0)
        return true;
    claimsIn(identity).folds = parentFolds;
    return parentFolds;
}

void NameClaims::release(const std::function<int(int)> &openFolder)
{
    heldFolder = -1;
    heldHandle.close();
    for (int folder : standIns) {
        const FileDescriptor handle(openFolder(folder));
        if (!handle)
            continue;
        const FileDescriptor hidden = FolderOpening::inside(handle.get(), standInName);
        if (hidden)
            removeEntriesIn(hidden.get());
        ::unlinkat(handle.get(), standInName.constData(), AT_REMOVEDIR);
    }
    standIns.clear();
    // Last: until the hidden folders are gone, they are known as a live drop's.
    if (lockFile.isOpen())
        ::unlinkat(dropFolder, lockName.constData(), 0);
    lockFile.close();
    lockFileTried = false;
}

int NameClaims::take(int handle, const QByteArray &identity, int folder,
                     const QByteArray &entryName, Entries entries)
{
    FolderClaims &claims = claimsIn(identity);
    QSet<QByteArray> &names = claims.names;
    // Taken first, with one look into the set, and given back where it cannot be had.
    const qsizetype before = names.size();
    names.insert(entryName);
    if (names.size() == before)
        return EEXIST;
    const auto giveBack = [&](int error) {
        names.remove(entryName);
        return error;
    };
    // The file system finds an entry as it compares names.
    if (entries == Entries::Count && ExistingFile::isThere(handle, entryName))
        return giveBack(EEXIST);
    int error = 0;
    // A claim in no drop folder (an archive's tree) compares names byte for byte.
    const bool folding = dropFolder >= 0 && folds(handle, identity, folder, claims, error);
    if (folding && asking == Asking::WithoutWriting) {
        const QByteArray foldedKey = '\0' + QFile::decodeName(entryName).toCaseFolded().toUtf8();
        if (names.contains(foldedKey))
            return giveBack(EEXIST);
        names.insert(foldedKey);
    } else if (folding) {
        error = takeFolded(handle, folder, entryName);
    }
    return error == 0 ? 0 : giveBack(error);
}

NameClaims::FolderClaims &NameClaims::claimsIn(const QByteArray &identity)
{
    if (!lastClaims || identity != lastIdentity) {
        lastClaims = &claimed[identity];
        lastIdentity = identity;
    }
    return *lastClaims;
}

bool NameClaims::folds(int handle, const QByteArray &identity, int folder, FolderClaims &claims,
                       int &error)
{
    if (claims.folds)
        return *claims.folds;
    dev_t device;
    if (identity.size() < qsizetype(sizeof device))
        return false;
    memcpy(&device, identity.constData(), sizeof device);
    auto known = std::find_if(foldingDevices.begin(), foldingDevices.end(),
                              [device](const auto &entry) { return entry.first == device; });
    // A folder that a survey plans to make (handle -1) is asked nothing: it folds as the folders
    // there on its device do, and where they fold folder by folder, not.
    if (known == foldingDevices.end()) {
        if (handle < 0)
            return false;
        Folding folding = Folding::ByFolder;
        if (asking == Asking::WithoutWriting && !foldsByFolder(handle, folderAttributes)) {
            folding = foldsWithoutWriting(handle) ? Folding::Always : Folding::Never;
        } else if (!foldsByFolder(handle, folderAttributes)) {
            bool probed = false;
            error = probe(handle, folder, probed);
            if (error != 0)
                return false;
            folding = probed ? Folding::Always : Folding::Never;
        }
        foldingDevices.emplace_back(device, folding);
        known = foldingDevices.end() - 1;
    }
    if (known->second != Folding::ByFolder) {
        claims.folds = known->second == Folding::Always;
    } else if (handle < 0) {
        claims.folds = false;
    } else {
        // The flag is the folder's own: each folder is asked once, told by device and inode.
        int flags = 0;
        claims.folds = folderAttributes.read(handle, flags)
            && (flags & FolderAttributes::CasefoldFlag);
    }
    return *claims.folds;
}

int NameClaims::probe(int handle, int folder, bool &folding)
{
    // Whether the hidden folder's name in capitals finds it. Where it cannot be made (a full
    // disk, a folder that cannot be written) the question stays open: the claim fails, and the
    // next one asks again. The lock file comes first, so that no other drop takes the probe
    // for a killed drop's.
    holdLockFile();
    if (::mkdirat(handle, standInName.constData(), 0700) != 0)
        return errno;
    struct stat status;
    folding = ::fstatat(handle, standInName.toUpper().constData(), &status, AT_SYMLINK_NOFOLLOW)
        == 0;
    if (folding)
        standIns.push_back(folder);
    else
        ::unlinkat(handle, standInName.constData(), AT_REMOVEDIR);
    return 0;
}

int NameClaims::takeFolded(int handle, int folder, const QByteArray &entryName)
{
    const int hidden = openStandIn(handle, folder);
    return hidden < 0 ? errno : makeEntry(hidden, entryName);
}

int NameClaims::openStandIn(int handle, int folder)
{
    if (folder == heldFolder)
        return heldHandle.get();
    heldFolder = -1;
    heldHandle.close();
    holdLockFile();
    bool made = false;
    heldHandle = openLocked(handle, standInName, made);
    if (made)
        standIns.push_back(folder);
    if (heldHandle)
        heldFolder = folder;
    return heldHandle.get();
}

void NameClaims::holdLockFile()
{
    if (lockFileTried)
        return;
    lockFileTried = true;
    lockFile = makeLocked(dropFolder, lockName);
}
