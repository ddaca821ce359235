/*
 * Drives one export from start to end on behalf of a derived job, which supplies the preparing,
 * the work and the gathering as virtual steps. The work runs on an export thread and hands back
 * only a queued signal, so the ending happens on the thread that owns the job. Every way to the
 * end goes through end(), which waits for the work before it gathers the results. The start
 * counter and the ended flag keep a late signal from ending an export twice, or ending the wrong
 * one.
 */
#include "exportjobbase.h"

#include "exporteddata.h"

#include <QEventLoop>

#include <algorithm>

namespace {

constexpr int ProgressIntervalMs = 100;

} // namespace

ExportJobBase::ExportJobBase(const ExportRequest &request, QObject *parent)
    : QObject(parent)
    , exportRequest(request)
{
    connect(&progressTimer, &QTimer::timeout, this, &ExportJobBase::emitProgress);
    // Ended on the calling thread, which owns the job.
    connect(this, &ExportJobBase::workDone, this, &ExportJobBase::end, Qt::QueuedConnection);
}

ExportJobBase::~ExportJobBase()
{
    stopWork();
}

void ExportJobBase::start()
{
    const int thisStart = ++starts;
    ended = false;
    failed.clear();
    storeChanged = false;
    planned = 0;
    // The last start's task is dropped before begin(), so that when begin() returns false, end()
    // finds no worker to wait for.
    worker.reset();
    if (!begin()) {
        end(thisStart);
        return;
    }
    worker.emplace(ExportThreads::start([this, thisStart] {
        work();
        emit workDone(thisStart, QPrivateSignal());
    }));
    if (!worker->isStarted()) {
        // No thread to be had: the work is done here, the window waiting.
        workHere();
        end(thisStart);
        return;
    }
    progressTimer.start(ProgressIntervalMs);
}

bool ExportJobBase::run()
{
    start();
    // An export that ended within start() has already emitted finished(); a loop entered now would
    // wait for a signal that never comes.
    if (!ended) {
        QEventLoop loop;
        connect(this, &ExportJobBase::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // The loop also ends when the application quits: then the export stops early.
        if (!ended) {
            cancel();
            // Ended directly, since the loop that would deliver the queued workDone() is gone;
            // should that signal still arrive, end() passes over it.
            end(starts);
        }
    }
    return isComplete();
}

void ExportJobBase::cancel()
{
    cancelRequested = true;
}

void ExportJobBase::end(int forStart)
{
    // For example, a workDone(1) delivered after run() ended start 1 finds ended set; delivered
    // after a second start(), it finds 1 != 2.
    if (ended || forStart != starts)
        return;
    if (worker)
        worker->wait();
    progressTimer.stop();
    collect();
    // Set before the signal, so that slots of finished() already get the final answer from
    // isComplete().
    ended = true;
    emit finished();
}

bool ExportJobBase::isComplete() const
{
    return ended && failed.isEmpty() && !storeChanged && !wasCancelled();
}

bool ExportJobBase::wasCancelled() const
{
    return cancelRequested;
}

int ExportJobBase::designsPlanned() const
{
    return planned;
}

int ExportJobBase::designsSkipped() const
{
    return 0;
}

QList<ExportFailure> ExportJobBase::failures() const
{
    return failed;
}

ExportOutcome ExportJobBase::outcome() const
{
    ExportOutcome outcome;
    outcome.failures = failed;
    outcome.planned = designsPlanned();
    outcome.exported = designsExported();
    outcome.skipped = designsSkipped();
    outcome.cancelled = wasCancelled();
    outcome.storeChanged = storeChanged;
    return outcome;
}

void ExportJobBase::workHere()
{
    work();
}

const ExportRequest &ExportJobBase::request() const
{
    return exportRequest;
}

bool ExportJobBase::openData(ExportedData &data)
{
    data = ExportedData::open(exportRequest.designsPath());
    if (!data.isExpected(exportRequest.store())) {
        storeChanged = true;
        return false;
    }
    return true;
}

const std::atomic<bool> &ExportJobBase::cancelled() const
{
    return cancelRequested;
}

void ExportJobBase::setDesignsPlanned(int designs)
{
    planned = designs;
}

void ExportJobBase::addFailure(const ExportFailure &failure)
{
    failed.append(failure);
}

void ExportJobBase::addFailures(std::vector<ExportPlan::Failure> &failures)
{
    // Sequence is the entry's place in the payload: failures at 7, 2 and 5 are added as 2, 5, 7,
    // and equal ones keep their order. The caller's vector itself is reordered.
    std::stable_sort(failures.begin(), failures.end(),
                     [](const auto &a, const auto &b) { return a.sequence < b.sequence; });
    for (const ExportPlan::Failure &failure : failures)
        failed.append({failure.name, failure.reason});
}

void ExportJobBase::noteStoreChanged()
{
    storeChanged = true;
}

void ExportJobBase::emitProgress()
{
    emit progressed(designsDone(), planned);
}

void ExportJobBase::stopWork()
{
    cancel();
    if (worker)
        worker->wait();
}
