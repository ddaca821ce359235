#ifndef EXPORTJOB_H
#define EXPORTJOB_H

#include "exportentry.h"
#include "exportjobbase.h"
#include "exportrequest.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// One export request carried out: the folders and .mlt files that a drop of the request's
// payload on its destination makes. It needs no widget, so that the window's drop, the drag
// into a file manager and the command-line exporter all run the same export.
//
// start() begins the export and finished() announces its end, once per start(), as with every
// export job (ExportJobBase): the outcome and the entries made are there from then on. The
// payload is planned in order (folders made, names numbered), and meanwhile the files planned
// are converted and written on a few writer threads, each file complete or not there at all;
// progressed() reports designs done of planned while they work. A small payload of few records
// is exported within start() on the calling thread alone, which then announces the end before
// it returns. There are no more writers than the file descriptors left to the process can
// serve; where too few are left for even one, the designs that cannot be written fail with the
// reason. Where the system gives no thread, the calling thread does the work within start(),
// its events waiting; the next export takes threads again as soon as there are threads to be
// had.
//
// run() serves callers that must answer at once: a drop, a drag target's request for files.
//
// A file that is there already is replaced, kept, skipped or failed as the request says
// (ExistingFiles, ExportWriter).
//
// A failure fails its folder or design alone, with its reason; the rest goes on. Cancelling,
// or the calling thread's event loops being told to quit during run(), lets every writer finish
// the file it is on and start no other: files already written stay, no part file is left.
// A job destroyed while it works cancels and waits for its writers.
//
// Records are never taken from a store other than the one expected: where the request carries
// a store's snapshot, the job first compares the data file it opened and the index with it and,
// when they differ, writes nothing and the outcome says storeChanged. Whether or not one is
// carried, each design is put in place only when the data file it was read from has kept its
// size and modification time since the export opened it; a design read while the store was
// rewritten in place fails, and the outcome says storeChanged.
class ExportJob : public ExportJobBase
{
    Q_OBJECT

public:
    explicit ExportJob(const ExportRequest &request, QObject *parent = nullptr);
    // The request to export payload from the data file at designsPath into dropFolder, unchecked.
    ExportJob(const QString &designsPath, const QString &dropFolder, const QByteArray &payload,
              QObject *parent = nullptr);
    ~ExportJob() override;

    // At most this many writers (by default as many as the machine has cores, up to 16).
    void setMaxWriters(int writers);
    // A payload of at most inlineBytes bytes whose designs have no more than a hundred thousand
    // records in all in the data file is exported on the calling thread alone, and each writer
    // beyond the first needs filesForAWriter files (by default 2048 bytes and 64 files, where
    // threads start to pay). Tests and fuzz targets set 0 and 1 to run every payload through the
    // writers.
    void setThreadThresholds(qsizetype inlineBytes, int filesForAWriter);
    // Whether entries() also lists each file written, as the command line's --verbose does
    // (by default only the failures).
    void setListsWrittenFiles(bool lists);

    // Once finished() (failures() are in payload order):
    int designsExported() const override;
    // The bytes of the files written.
    qint64 bytesWritten() const;
    int designsSkipped() const override;
    // Each failure of failures(), with its path, and each file written or skipped where the job
    // lists them, in payload order.
    QList<ExportEntry> entries() const;
    // The paths of what this export made or wrote directly in the drop folder, in payload
    // order: each folder once, each design's file.
    QStringList topLevelEntries() const;

    static int defaultMaxWriters();

private:
    struct Running;

    // Checks the store and, for a small payload, plans it; exports it here when it has few
    // records too.
    bool begin() override;
    // Writes what begin() planned, or plans and writes the payload.
    void work() override;
    void workHere() override;
    void collect() override;
    int designsDone() const override;

    bool checkStore();
    // The plan and the writer of the request's payload.
    void prepare();
    // Plans the whole payload on the calling thread.
    void planHere();
    // Writes the planned files on the calling thread alone.
    void writeHere();
    void planAndWrite();
    QStringList topLevelEntriesOf(const Running &current) const;

    int maxWriters;
    qsizetype inlinePayloadBytes;
    int filesPerWriter;
    bool listsWrittenFiles = false;
    std::unique_ptr<Running> running;
    QStringList topLevel;
    QList<ExportEntry> entriesAtEnd;
};

#endif
