/*
 * Runs an export job to its end and reports the outcome in a fixed order. Both folder exports
 * share runJob(), where the Reload value tells a drop from a drag target; the archive export has a
 * job of its own. Each path ends in end(), which a refused drop enters directly, without job or
 * progress.
 */
#include "exportrunner.h"

#include "archiveexportjob.h"
#include "desktopnotification.h"
#include "exportjob.h"
#include "exportnotice.h"
#include "exportprogress.h"
#include "exportwarning.h"

#include <QElapsedTimer>
#include <QWidget>

ExportRunner::ExportRunner(QWidget *window)
    : QObject(window)
    , window(window)
{
}

ExportRunner::~ExportRunner() = default;

ExportOutcome ExportRunner::run(const ExportRequest &request)
{
    return runJob(request, Reload::BeforeWarning, nullptr);
}

ExportOutcome ExportRunner::runIntoArchive(const ExportRequest &request)
{
    ArchiveExportJob job(request);
    // The job owns this object as its child, so it goes when the job leaves scope. It is made
    // before run() so that its connections are in place from the start.
    new ExportProgress(&job, window);
    QElapsedTimer clock;
    clock.start();
    job.run();
    ExportOutcome outcome = job.outcome();
    if (!ExportWarning::isCalledFor(outcome))
        announce(request.destination(), {}, outcome, clock.elapsed());
    end(outcome, Reload::BeforeWarning);
    return outcome;
}

QStringList ExportRunner::runForDragTarget(const ExportRequest &request)
{
    QStringList made;
    runJob(request, Reload::AfterAnswer, &made);
    return made;
}

void ExportRunner::setLongExportMs(qint64 ms)
{
    longExportMs = ms;
}

void ExportRunner::refuse(const ExportFailure &why)
{
    end({{why}}, Reload::BeforeWarning);
}

ExportOutcome ExportRunner::runJob(const ExportRequest &request, Reload reload, QStringList *made)
{
    ExportJob job(request);
    new ExportProgress(&job, window);
    QElapsedTimer clock;
    clock.start();
    job.run();
    const QStringList entries = job.topLevelEntries();
    if (made)
        *made = entries;
    ExportOutcome outcome = job.outcome();
    if (!ExportWarning::isCalledFor(outcome)) {
        // A drag target's completed export is announced to nobody. Its cancel goes out with an
        // empty destination.
        if (reload == Reload::BeforeWarning)
            announce(request.destination(), entries, outcome, clock.elapsed());
        else if (outcome.cancelled)
            announce(QString(), {}, outcome, clock.elapsed());
    }
    end(outcome, reload);
    return outcome;
}

void ExportRunner::announce(const QString &destination, const QStringList &made,
                            const ExportOutcome &outcome, qint64 tookMs)
{
    emit exportEnded(destination, made, outcome);
    // At the default limit, 10,000 ms counts as long and 9,999 does not.
    if (tookMs >= longExportMs && !window->isActiveWindow())
        DesktopNotification::send(tr("VELK Extractor"),
                                  ExportNotice::textFor(outcome, destination));
}

void ExportRunner::end(const ExportOutcome &outcome, Reload reload)
{
    if (!outcome.exportedAll()) {
        if (outcome.storeChanged) {
            if (reload == Reload::BeforeWarning)
                emit storeChanged();
            else
                QMetaObject::invokeMethod(this, &ExportRunner::storeChanged, Qt::QueuedConnection);
        }
        if (ExportWarning::isCalledFor(outcome))
            ExportWarning::show(window, outcome);
    }
    emit finished(outcome);
}
