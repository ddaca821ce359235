#include "storewatcher.h"

#include "indexcheck.h"

#include <QFileInfo>

namespace {

constexpr int DebounceMs = 300;
constexpr int SettleMs = 3000;
constexpr int AbsenceMs = 1000;

} // namespace

StoreWatcher::StoreWatcher(QObject *parent)
    : QObject(parent)
{
    debounce.setSingleShot(true);
    debounce.setInterval(DebounceMs);
    settle.setSingleShot(true);
    settle.setInterval(SettleMs);
    connect(&watcher, &QFileSystemWatcher::fileChanged, this, &StoreWatcher::noticeChange);
    connect(&watcher, &QFileSystemWatcher::directoryChanged, this, &StoreWatcher::noticeChange);
    connect(&debounce, &QTimer::timeout, this, &StoreWatcher::look);
    // A store gone for good sends no more events: the end of the settle interval is looked
    // at too.
    connect(&settle, &QTimer::timeout, this, &StoreWatcher::look);
    absence.setInterval(AbsenceMs);
    connect(&absence, &QTimer::timeout, this, [this] {
        if (QFileInfo(store.folder()).isDir())
            noticeChange();
    });
}

void StoreWatcher::watch(const DesignStore &newStore)
{
    if (!watcher.files().isEmpty())
        watcher.removePaths(watcher.files());
    if (!watcher.directories().isEmpty())
        watcher.removePaths(watcher.directories());
    watchedInodes.clear();
    debounce.stop();
    settle.stop();
    absence.stop();
    store = newStore;
    following = true;
    reported = StoreSnapshot::of(store);
    unsettled = StoreSnapshot();
    if (QFileInfo(store.folder()).isDir())
        watcher.addPath(store.folder());
    watchFiles();
}

void StoreWatcher::noticeChange()
{
    watchFiles();
    debounce.start();
}

// A file renamed over the one watched keeps its path but not its inode: its watch is moved
// to the new file.
void StoreWatcher::watchFiles()
{
    if (!following)
        return;
    const bool folderThere = QFileInfo(store.folder()).isDir();
    if (!watcher.directories().contains(store.folder()) && folderThere)
        watcher.addPath(store.folder());
    if (folderThere)
        absence.stop();
    else if (!absence.isActive())
        absence.start();
    for (const QString &path : {store.indexPath(), store.dataPath()}) {
        const StoreSnapshot::File file = StoreSnapshot::File::at(path);
        const bool watched = watcher.files().contains(path);
        if (watched && file.exists && watchedInodes.value(path) == file.inode)
            continue;
        if (watched)
            watcher.removePath(path);
        watchedInodes.remove(path);
        if (file.exists && watcher.addPath(path))
            watchedInodes.insert(path, file.inode);
    }
}

void StoreWatcher::look()
{
    watchFiles();
    const StoreSnapshot now = StoreSnapshot::of(store);
    if (now == reported) {
        settle.stop();
        unsettled = StoreSnapshot();
        return;
    }
    if (!IndexCheck::isWhole(store.indexPath())) {
        // Still being written, or gone: look again soon, and take the files as they are once
        // they have stayed so for the settle interval.
        if (now != unsettled) {
            unsettled = now;
            settle.start();
        }
        if (settle.isActive()) {
            debounce.start();
            return;
        }
    }
    settle.stop();
    unsettled = StoreSnapshot();
    reported = now;
    emit changed();
}
