#ifndef STOREWATCHER_H
#define STOREWATCHER_H

#include "designstore.h"
#include "storesnapshot.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QTimer>

// Follows a design store on disk while its own application writes it: watches designs.idx,
// designs.bin and their folder, and reports changed() once the files have stopped changing for
// a moment (the debounce interval) and differ from what it last reported.
//
// A store being written is not reported half-written: while designs.idx cannot be read whole
// (missing, empty, cut short) the watcher looks again at every debounce interval and reports
// only once the index is whole, or once the files have stayed as they are for the settle
// interval: a store deleted or damaged for good is then reported, so that the catalogue shows
// what a start on it would.
//
// Applications often save by writing a new file and renaming it over the old one, which ends
// a watch on the old file; the folder's watch sees the rename, and the files are watched anew
// whenever the file at a path is not the one watched. A folder that is not there (removed, or
// on a drive not mounted) cannot be watched, and nothing tells when it comes back: it is
// looked for at the absence interval until it is there again.
class StoreWatcher : public QObject
{
    Q_OBJECT

public:
    explicit StoreWatcher(QObject *parent = nullptr);

    // Follows store from now on, taking its files as they are now as reported.
    void watch(const DesignStore &store);

signals:
    void changed();

private:
    void noticeChange();
    void watchFiles();
    void look();

    DesignStore store{QString()};
    QFileSystemWatcher watcher;
    QHash<QString, quint64> watchedInodes; // of each store file watched
    StoreSnapshot reported;
    StoreSnapshot unsettled; // the files as last seen while the index was not whole
    QTimer debounce;
    QTimer settle;
    QTimer absence;
    bool following = false;
};

#endif
