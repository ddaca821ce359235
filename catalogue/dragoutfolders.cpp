#include "dragoutfolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

namespace {

const QString LockSuffix = QStringLiteral(".lock");

// A lock is stale only when the process that holds it has gone; a lock's age says nothing,
// since a drag may come hours after the start.
std::unique_ptr<QLockFile> lockFile(const QString &path)
{
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0);
    return lock;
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
    if (processFolder.isEmpty())
        return;
    QDir(processFolder).removeRecursively();
    lock.reset(); // removes the lock file, after the folder
    QDir().rmdir(base); // when no other process uses it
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
    return base;
}

QString DragOutFolders::newFolder()
{
    if (processFolder.isEmpty() && !makeProcessFolder())
        return {};
    // A number this process has not used yet; an entry of that name (not made by us) is
    // stepped over.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString folder = processFolder + QLatin1Char('/') + QString::number(++folderCount);
        if (QDir().mkdir(folder))
            return folder;
    }
    return {};
}

// The lock first, under a name no live process holds, then the folder of that name.
bool DragOutFolders::makeProcessFolder()
{
    if (!QDir().mkpath(base))
        return false;
    for (int attempt = 0; attempt < 10; ++attempt) {
        const QString name = QStringLiteral("%1-%2")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16,
                                      QLatin1Char('0'));
        const QString folder = base + QLatin1Char('/') + name;
        std::unique_ptr<QLockFile> candidate = lockFile(folder + LockSuffix);
        if (!candidate->tryLock(0))
            continue;
        if (QDir().mkdir(folder)) {
            lock = std::move(candidate);
            processFolder = folder;
            return true;
        }
    }
    return false;
}

// Every lock in the base folder that can be taken belongs to a process that has gone, and so
// does every folder without a lock: a process makes its lock before its folder and removes it
// after.
void DragOutFolders::removeLeftovers()
{
    const QDir dir(base);
    if (!dir.exists())
        return;
    for (const QString &entry : dir.entryList({QLatin1Char('*') + LockSuffix}, QDir::Files)) {
        const QString folder = dir.filePath(entry.chopped(LockSuffix.size()));
        std::unique_ptr<QLockFile> stale = lockFile(dir.filePath(entry));
        if (stale->tryLock(0))
            QDir(folder).removeRecursively();
    }
    for (const QString &entry : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (!QFileInfo::exists(dir.filePath(entry + LockSuffix)))
            QDir(dir.filePath(entry)).removeRecursively();
    }
}
