#ifndef EXPORTJOBBASE_H
#define EXPORTJOBBASE_H

#include "exportfailure.h"
#include "exportoutcome.h"
#include "exportplan.h"
#include "exportrequest.h"
#include "exportthreads.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <optional>
#include <vector>

class ExportedData;

// What every export job shares: the request it carries out, how it is started, run, cancelled
// and ended, and the outcome it leaves. The job itself (ExportJob into a folder,
// ArchiveExportJob into an archive) supplies the export.
//
// start() begins the export and finished() announces its end, once per start(), on the calling
// thread: the outcome is there from then on. start() is not to be called again before
// finished(). run() is start() for callers that must answer at once: it keeps the calling
// thread's events going until finished(), so that a window repaints and answers and cancel()
// can be called from there; when the calling thread's event loops are told to quit meanwhile,
// it cancels the export and ends it before it returns. cancel() is safe from any thread: the
// work stops at its next step, and the cancel holds for every later start() too.
//
// One start() goes so, each step supplied by the job:
//   begin()     on the calling thread: forgets the last start's export and prepares this one,
//               checking the store with openData(); false when the export is over already
//               (nothing can be written, or everything was, within begin());
//   work()      on one of the export threads (ExportThreads), while progressed(done, planned)
//               reports designsDone() of designsPlanned() every tenth of a second on the
//               calling thread; where the system gives no thread, workHere() instead, within
//               start(), the calling thread's events waiting;
//   collect()   on the calling thread once the work has returned: gathers the outcome, and
//               announces the last counts with emitProgress() where the job has any.
// Then finished() comes. An end that was queued for an earlier start() is passed over.
//
// The outcome: failures() in the order the job adds them (addFailures adds the folders and
// designs that failed in payload order), designsPlanned() as the work sets it
// (setDesignsPlanned), the job's own designsExported() and designsSkipped(), and whether the
// store was found changed (noteStoreChanged). An export is complete once it has ended with
// nothing failed, nothing cancelled and the store unchanged.
//
// The job's destructor calls stopWork() first, since the work uses the job's members: it
// cancels and waits for the work.
class ExportJobBase : public QObject
{
    Q_OBJECT

public:
    ~ExportJobBase() override;

    // Begins the export; finished() follows, from within start() or from the calling thread's
    // event loop.
    void start();
    // Exports everything, or up to a cancel, and returns once finished() has been announced.
    // True when the export is complete.
    bool run();
    // Safe from any thread.
    void cancel();

    // Once finished():
    bool isComplete() const;
    // By default, whether cancel() was called.
    virtual bool wasCancelled() const;
    int designsPlanned() const;
    virtual int designsExported() const = 0;
    // Designs whose file was there with other content and was left so (ExistingFiles::Skip);
    // by default none.
    virtual int designsSkipped() const;
    // What could not be exported.
    QList<ExportFailure> failures() const;
    ExportOutcome outcome() const;

signals:
    void progressed(int done, int planned);
    // The export has ended: everything is written, failed or cancelled.
    void finished();
    // From the export thread: the work of start number forStart is done.
    void workDone(int forStart, QPrivateSignal);

protected:
    ExportJobBase(const ExportRequest &request, QObject *parent);

    virtual bool begin() = 0;
    virtual void work() = 0;
    // By default, work().
    virtual void workHere();
    virtual void collect() = 0;
    // The designs done so far, for progressed(); read on the calling thread while work() runs.
    virtual int designsDone() const = 0;

    const ExportRequest &request() const;
    // Opens the request's data file into data. False, with the store noted changed, when the
    // data file or the index is not the store the request expects: the export writes nothing.
    bool openData(ExportedData &data);
    // The flag that cancel() sets, for the work to stop at.
    const std::atomic<bool> &cancelled() const;
    void setDesignsPlanned(int designs);
    void addFailure(const ExportFailure &failure);
    // Sorts the failures of the plan and of the work into payload order, and adds each.
    void addFailures(std::vector<ExportPlan::Failure> &failures);
    void noteStoreChanged();
    void emitProgress();
    void stopWork();

private:
    // Ends the export of start number forStart, unless it has ended already.
    void end(int forStart);

    const ExportRequest exportRequest;
    std::atomic<bool> cancelRequested{false};
    int starts = 0; // which start() a queued end belongs to
    bool ended = true;
    bool storeChanged = false;
    std::atomic<int> planned{0};
    std::optional<ExportThreads::Task> worker;
    QTimer progressTimer;
    QList<ExportFailure> failed;
};

#endif
