#ifndef EXPORTWRITER_H
#define EXPORTWRITER_H

#include "exportplan.h"
#include "storesnapshot.h"

class RecordSpan;

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

// The batch and write phases of an export: converts the designs of a plan into .mlt files and
// puts each in place whole (FileReplacer), on as many threads as call writeBatches() at once,
// each taking one batch of files of one folder at a time, while the plan is still being made.
//
// The planner hands over the files as they are planned (addPlanned) and says when there are no
// more (endPlanning); they are cut into batches of at most ExportPlan::FilesPlannedStep files of
// one folder. A writer takes the next batch of the first folder that no writer is in, in the
// order the folders came to have batches waiting, else of the first that fewer than
// WriterCount::WritersPerFolder writers are in, and otherwise waits: a folder takes one new
// name at a time, so writers in one folder mostly wait for each other, and the writers spread
// over as many folders as have work.
//
// The records of a batch's designs that lie close together are read from the store's open data
// file in one read (RecordSpan). A design is put in place only when that file has kept the size
// and modification time it had when the export opened it, checked after the read; once it has not, every design still to be written fails with that reason and
// dataChanged() says so. A design whose records are cut short in the data file gets no file,
// so an earlier file of its name stays. Whatever goes wrong with one file fails that design
// alone.
//
// A file that is there already is replaced, left (skipped, or failed as "exists"), or kept
// beside the new one under its plan's kept name or the next free number, as the request's
// choice says (ExistingFiles); one that holds the new bytes already counts as written. Apart
// from replacing, a file is given its name only where the name is free at that moment, so no
// entry is ever replaced.
class ExportWriter
{
    Q_DECLARE_TR_FUNCTIONS(ExportWriter)

public:
    // The files of plan, at most filesAtMost of them, read from dataFile (left open: the
    // caller's), which had dataAtOpen when it was opened; where dataFile is -1, designs that
    // need records fail with dataProblem.
    ExportWriter(const ExportPlan &plan, size_t filesAtMost, int dataFile,
                 const StoreSnapshot::File &dataAtOpen, const QString &dataProblem,
                 ExistingFiles existing = ExistingFiles::Replace);

    // From the planner, as ExportPlan::FilesPlanned: the plan's files [0, planned) can be
    // written.
    void addPlanned(size_t planned);
    // From the planner: no more files come.
    void endPlanning();
    // Writes batch after batch as they come until planning has ended and none is left, or
    // cancelled is set. Safe on any number of threads at once.
    void writeBatches(const std::atomic<bool> &cancelled);

    // Files handed over that no writer has taken yet: safe from any thread.
    size_t filesWaiting() const;
    // Files written or failed so far, and written alone: safe from any thread.
    int filesDone() const;
    int filesWritten() const;
    // The bytes of the files written so far.
    qint64 bytesWritten() const;
    int filesSkipped() const;
    // Once every writeBatches() has returned: whether the planned file was put in place, what
    // failed (in no particular order), and whether the data file changed under the export.
    bool isWritten(size_t file) const;
    // The name the written file has: the planned one, or the one it was kept under.
    QByteArray writtenName(size_t file) const;
    // Whether the planned file was there with other content and left so (ExistingFiles::Skip).
    bool isSkipped(size_t file) const;
    const std::vector<ExportPlan::Failure> &failures() const;
    bool dataChanged() const;

private:
    enum class Placed : char { No, Written, Kept, Skipped };
    struct Placement
    {
        Placed how = Placed::No;
        QByteArray keptName; // where Kept
    };

    // Planned files [begin, end), all in folder.
    struct Batch
    {
        size_t begin = 0;
        size_t end = 0;
        int folder = 0;
    };

    // The batches waiting in one folder, first come first, and the writers in it. Emptied once
    // every batch is taken, so that a folder with batches is one in foldersWaiting.
    struct FolderQueue
    {
        std::vector<Batch> batches;
        size_t next = 0; // the first of batches not taken yet
        int writers = 0;
    };

    // Waits for a batch to write and takes it; false when none is left or cancelled is set.
    bool takeBatch(Batch &batch, const std::atomic<bool> &cancelled);
    // The writer is out of the batch's folder.
    void leaveBatch(const Batch &batch);
    // Writes the files of batch into the open folder (-1: folderFailure says why it cannot be
    // opened).
    void writeBatch(const Batch &batch, int folder, const QString &folderFailure,
                    RecordSpan &records, const std::atomic<bool> &cancelled,
                    std::vector<ExportPlan::Failure> &failures);
    // Reads the records of the batch's designs into records in one read, where they lie close.
    void readRecords(const Batch &batch, RecordSpan &records) const;
    // Converts the file's design into mlt, from records where it holds them. Why it cannot be,
    // or nothing.
    QString convert(const ExportPlan::File &file, const RecordSpan &records, QByteArray &mlt);
    // Puts bytes in place as the choice for existing files says. Why it could not, or nothing.
    QString place(const ExportPlan::File &file, int folder, const QByteArray &bytes,
                  Placement &placement);
    // Whether the data file still has the size and modification time it was opened with.
    bool dataUnchanged();

    const ExportPlan &plan;
    const int dataFile;
    const StoreSnapshot::File dataAtOpen;
    const QString dataProblem;
    const ExistingFiles existing;
    std::vector<Placed> placed; // of each planned file; each is set by one writer only

    std::mutex queueLock;             // guards what follows, up to queueChanged
    std::vector<FolderQueue> folders; // by the folder's number
    std::deque<int> foldersWaiting;   // with batches waiting, in the order they came to have them
    size_t cut = 0;                   // the files cut into batches so far
    std::atomic<size_t> waitingFiles{0}; // in the batches waiting; read unlocked by filesWaiting()
    bool planningEnded = false;
    int writersAwake = 0; // in writeBatches() and not waiting for a batch
    std::condition_variable queueChanged;

    std::atomic<int> done{0};
    std::atomic<int> exported{0};
    std::atomic<qint64> bytes{0};
    std::atomic<int> skipped{0};
    std::atomic<bool> changed{false};
    std::mutex resultsLock;                 // guards what follows
    std::map<size_t, QByteArray> keptNames; // of the files placed Kept
    std::vector<ExportPlan::Failure> writeFailures;
};

#endif
