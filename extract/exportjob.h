#ifndef EXPORTJOB_H
#define EXPORTJOB_H

#include "exportfailure.h"
#include "exportoutcome.h"
#include "storesnapshot.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

// One export of a drag payload into a folder: the folders and .mlt files that a drop of the
// payload on that folder makes. It needs no widget, so that the window's drop, the drag into a
// file manager and the command-line exporter all run the same export.
//
// run() plans the payload in order (folders made, names numbered), then converts and writes
// the planned files on a few writer threads, each file complete or not there at all. While it
// works, run() keeps the calling thread's events going, so that a window repaints and answers
// and cancel() can be called from there; progressed() reports designs done of planned. A small
// payload of few records is exported on the calling thread alone, without threads or events.
// There are no more writers than the file descriptors left to the process can serve; where
// too few are left for even one, the designs that cannot be written fail with the reason.
// Where the system gives no thread, the calling thread does the work alone, its events
// waiting; the next export takes threads again as soon as there are threads to be had.
//
// A failure fails its folder or design alone, with its reason; the rest goes on. Cancelling,
// or the calling thread's event loops being told to quit, lets every writer finish the file it
// is on and start no other: files already written stay, no part file is left.
//
// Records are never taken from a store other than the one expected: with an expected store
// set, run() first compares the data file it opened and the index with the snapshot and, when
// they differ, writes nothing and the outcome says storeChanged. Whether or not one is set,
// each design is put in place only when the data file it was read from has kept its size and
// modification time since the export opened it; a design read while the store was rewritten
// in place fails, and the outcome says storeChanged.
class ExportJob : public QObject
{
    Q_OBJECT

public:
    ExportJob(const QString &designsPath, const QString &dropFolder, const QByteArray &payload,
              QObject *parent = nullptr);
    ~ExportJob() override;

    // At most this many writers (by default as many as the machine has cores, up to 8).
    void setMaxWriters(int writers);
    // A payload of at most inlineBytes bytes whose designs have no more than a hundred thousand
    // records in all in the data file is exported on the calling thread alone, and each writer
    // beyond the first needs filesForAWriter files (by default 2048 bytes and 64 files, where
    // threads start to pay). Tests and fuzz targets set 0 and 1 to run every payload through the
    // writers.
    void setThreadThresholds(qsizetype inlineBytes, int filesForAWriter);

    // The store that the payload was made from, as the catalogue read it; a null snapshot
    // (the default) is not checked.
    void setExpectedStore(const StoreSnapshot &store);

    // Exports everything, or up to a cancel. True when every folder and design was exported.
    bool run();
    // Safe from any thread.
    void cancel();

    bool wasCancelled() const;
    int designsPlanned() const;
    int designsExported() const;
    // What could not be exported, in payload order.
    QList<ExportFailure> failures() const;
    ExportOutcome outcome() const;
    // The paths of what this export made or wrote directly in the drop folder, in payload
    // order: each folder once, each design's file.
    QStringList topLevelEntries() const;

    static int defaultMaxWriters();

signals:
    void progressed(int done, int planned);
    void workFinished(QPrivateSignal);

private:
    struct Work;

    void work();
    void emitProgress();
    QStringList topLevelEntriesOf(const Work &work) const;

    const QString designsPath;
    const QString dropFolder;
    const QByteArray payload;
    StoreSnapshot expectedStore;
    int maxWriters;
    qsizetype inlinePayloadBytes;
    int filesPerWriter;
    std::atomic<bool> cancelled{false};
    bool storeChanged = false;
    std::unique_ptr<Work> state;
    QList<ExportFailure> failed;
    QStringList topLevel;
};

#endif
