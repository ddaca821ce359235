#include "exportrunner.h"

#include "archiveexportjob.h"
#include "exportjob.h"
#include "exportprogress.h"
#include "exportwarning.h"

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
    new ExportProgress(&job, window);
    job.run();
    ExportOutcome outcome = job.outcome();
    end(outcome, Reload::BeforeWarning);
    return outcome;
}

QStringList ExportRunner::runForDragTarget(const ExportRequest &request)
{
    QStringList made;
    runJob(request, Reload::AfterAnswer, &made);
    return made;
}

void ExportRunner::refuse(const ExportFailure &why)
{
    end({{why}}, Reload::BeforeWarning);
}

ExportOutcome ExportRunner::runJob(const ExportRequest &request, Reload reload, QStringList *made)
{
    ExportJob job(request);
    new ExportProgress(&job, window);
    job.run();
    if (made)
        *made = job.topLevelEntries();
    ExportOutcome outcome = job.outcome();
    end(outcome, reload);
    return outcome;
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
        ExportWarning::show(window, outcome);
    }
    emit finished(outcome);
}
