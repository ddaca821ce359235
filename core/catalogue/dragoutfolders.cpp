#include "dragoutfolders.h"

#include "folderentries.h"
#include "folderopening.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString LockSuffix = QStringLiteral(".lock");
constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool isProcessName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+-[0-9a-f]{8}$"));
    return pattern.match(name).hasMatch();
}

// mkdtemp's names for a replacement of the base folder.
bool isReplacementName(const QString &name, const QString &baseName)
{
    static const QRegularExpression suffix(QStringLiteral("^-[A-Za-z0-9]{6}$"));
    return name.startsWith(baseName) && suffix.match(name.mid(baseName.size())).hasMatch();
}

// A lock is stale only when the process that holds it has gone; a lock's age says nothing,
// since a drag may come hours after the start.
std::unique_ptr<QLockFile> lockFile(const QString &path)
{
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0);
    return lock;
}

// Whether the open folder is this user's and no one else may enter it; its status in status.
bool isPrivate(int folder, struct stat &status)
{
    return ::fstat(folder, &status) == 0 && status.st_uid == ::geteuid()
        && (status.st_mode & 07777) == 0700;
}

// The folder name in parent, opened without following a link, when it is private.
FileDescriptor openPrivateFolder(int parent, const QByteArray &name, struct stat &status)
{
    FileDescriptor folder = FolderOpening::inside(parent, name);
    if (!folder || !isPrivate(folder.get(), status))
        return {};
    return folder;
}

// Removes the entry name of parent: a folder with everything in it, anything else (a link
// among them) as itself. A folder of another file system than device is left.
void removeEntry(int parent, const QByteArray &name, dev_t device)
{
    struct stat status;
    if (::fstatat(parent, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    if (!S_ISDIR(status.st_mode)) {
        ::unlinkat(parent, name.constData(), 0);
        return;
    }
    if (status.st_dev != device)
        return;
    const FileDescriptor folder = FolderOpening::inside(parent, name);
    if (!folder)
        return;
    for (const QByteArray &entry : FolderEntries::of(folder.get()))
        removeEntry(folder.get(), entry, device);
    ::unlinkat(parent, name.constData(), AT_REMOVEDIR);
}

// Every lock in the folder that can be taken belongs to a process that has gone, and so does
// every process folder without a lock: a process makes its lock before its folder and removes
// it after.
void removeLeftoversIn(int folder, const QString &path, dev_t device)
{
    const std::vector<QByteArray> entries = FolderEntries::of(folder);
    for (const QByteArray &entry : entries) {
        const QString name = QFile::decodeName(entry);
        if (!name.endsWith(LockSuffix) || !isProcessName(name.chopped(LockSuffix.size())))
            continue;
        struct stat status;
        if (::fstatat(folder, entry.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISREG(status.st_mode)) {
            continue;
        }
        const std::unique_ptr<QLockFile> stale = lockFile(path + QLatin1Char('/') + name);
        if (stale->tryLock(0))
            removeEntry(folder, entry.chopped(LockSuffix.size()), device);
    }
    for (const QByteArray &entry : entries) {
        if (!isProcessName(QFile::decodeName(entry)))
            continue;
        struct stat status;
        const QByteArray lockName = entry + QFile::encodeName(LockSuffix);
        if (::fstatat(folder, lockName.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0
            && errno == ENOENT) {
            removeEntry(folder, entry, device);
        }
    }
}

} // namespace

DragOutFolders::DragOutFolders()
    : DragOutFolders(defaultBasePath())
{
}

DragOutFolders::DragOutFolders(const QString &basePath)
    : base(basePath)
{
    removeLeftovers();
}

DragOutFolders::~DragOutFolders()
{
    if (processName.isEmpty())
        return;
    struct stat status;
    processHandle.reset();
    if (::fstat(folderInUseHandle.get(), &status) == 0)
        removeEntry(folderInUseHandle.get(), processName, status.st_dev);
    lock.reset();                                        // removes the lock file, after the folder
    ::rmdir(QFile::encodeName(folderInUse).constData()); // when no other process uses it
}

QString DragOutFolders::defaultBasePath()
{
    const QString name = QStringLiteral("/velk-extractor-drag-out");
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir() && QFileInfo(runtime).isWritable())
        return runtime + name;
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + name;
}

QString DragOutFolders::basePath() const
{
    return folderInUse.isEmpty() ? base : folderInUse;
}

QString DragOutFolders::newFolder()
{
    if (processName.isEmpty() && !makeProcessFolder())
        return {};
    // A number this process has not used yet; an entry of that name (not made by us) is
    // stepped over.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray number = QByteArray::number(++folderCount);
        if (::mkdirat(processHandle.get(), number.constData(), 0777) == 0) {
            return folderInUse + QLatin1Char('/') + QFile::decodeName(processName)
                + QLatin1Char('/') + QFile::decodeName(number);
        }
    }
    return {};
}

// The base folder when it is private to this user, made so when missing; else a replacement
// beside it.
bool DragOutFolders::openFolderInUse()
{
    const QByteArray path = QFile::encodeName(base);
    QDir().mkpath(QFileInfo(base).absolutePath());
    const bool made = ::mkdir(path.constData(), 0700) == 0;
    if (usePrivateFolder(path, made))
        return true;
    QByteArray replacement = path + "-XXXXXX";
    return ::mkdtemp(replacement.data()) && usePrivateFolder(replacement, true);
}

// made: this process has just made the folder, and the umask may have cut its mode.
bool DragOutFolders::usePrivateFolder(const QByteArray &path, bool made)
{
    FileDescriptor folder(::open(path.constData(), FolderFlags));
    if (folder && made)
        ::fchmod(folder.get(), 0700);
    struct stat status;
    if (!folder || !isPrivate(folder.get(), status))
        return false;
    folderInUse = QFile::decodeName(path);
    folderInUseHandle = std::move(folder);
    return true;
}

// The lock first, under a name no live process holds, then the folder of that name.
bool DragOutFolders::makeProcessFolder()
{
    if (!folderInUseHandle && !openFolderInUse())
        return false;
    for (int attempt = 0; attempt < 10; ++attempt) {
        const QByteArray name = QStringLiteral("%1-%2")
                                    .arg(QCoreApplication::applicationPid())
                                    .arg(QRandomGenerator::global()->generate(), 8, 16,
                                         QLatin1Char('0'))
                                    .toLatin1();
        std::unique_ptr<QLockFile> candidate = lockFile(folderInUse + QLatin1Char('/')
                                                        + QLatin1String(name) + LockSuffix);
        if (!candidate->tryLock(0))
            continue;
        if (::mkdirat(folderInUseHandle.get(), name.constData(), 0777) != 0)
            continue;
        processHandle = FolderOpening::inside(folderInUseHandle.get(), name);
        if (!processHandle) {
            ::unlinkat(folderInUseHandle.get(), name.constData(), AT_REMOVEDIR);
            return false;
        }
        lock = std::move(candidate);
        processName = name;
        return true;
    }
    // The folder in use may have gone meanwhile (another process removes an empty one as it
    // ends): the next drag looks for it afresh.
    folderInUseHandle.reset();
    return false;
}

// The base folder and the replacements beside it, each only when it is private to this user.
void DragOutFolders::removeLeftovers()
{
    const QFileInfo info(base);
    const QString parentPath = info.absolutePath();
    // The way to the base folder is the user's to choose, links and all.
    const FileDescriptor parent(
        ::open(QFile::encodeName(parentPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent)
        return;
    const QString baseName = info.fileName();
    for (const QByteArray &entry : FolderEntries::of(parent.get())) {
        const QString name = QFile::decodeName(entry);
        const bool isBase = name == baseName;
        if (!isBase && !isReplacementName(name, baseName))
            continue;
        struct stat status;
        const FileDescriptor folder = openPrivateFolder(parent.get(), entry, status);
        if (!folder)
            continue;
        removeLeftoversIn(folder.get(), parentPath + QLatin1Char('/') + name, status.st_dev);
        if (!isBase)
            ::unlinkat(parent.get(), entry.constData(), AT_REMOVEDIR); // when emptied
    }
}
