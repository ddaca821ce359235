/*
 * Checks an archive's name, then runs one ArchiveExportJob and turns its result into messages and
 * an exit status. refusal() is to be asked first, since run() does not check the name again.
 * interrupt() shares the job pointer and the signal number with run(), which reads the number
 * before the job starts and again once it has ended.
 */
#include "archivecommand.h"

#include "archiveexportjob.h"
#include "exportrequest.h"
#include "progressline.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

#include <unistd.h>

namespace {

void printError(const QString &message)
{
    std::fprintf(stderr, "velk-export: %s\n", message.toLocal8Bit().constData());
}

} // namespace

QString ArchiveCommand::refusal(const QString &name)
{
    if (!ArchiveExportJob::isArchiveName(name)) {
        return tr("%1 is not an archive's name: it ends in none of .tar, .tar.gz, .tar.xz, "
                  ".tar.zst and .zip (or is - for a tar on standard output)")
            .arg(name);
    }
    // Must come before the folder test, which would take "-" for a file of that name in the
    // current folder.
    if (name == QLatin1String("-"))
        return QString();
    const QFileInfo file(name);
    const QString folder = file.absolutePath();
    if (file.isDir() || !QFileInfo(folder).isDir()
        || ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0) {
        return tr("%1 is not in a folder that can be written").arg(name);
    }
    return QString();
}

int ArchiveCommand::run(const StoreSnapshot &store, const QByteArray &payload, const QString &name,
                        bool quiet, int interruptedBefore)
{
    interruption = interruptedBefore;
    ArchiveExportJob exportJob(ExportRequest(store, payload, name));
    job = &exportJob;
    const bool showProgress = !quiet && ::isatty(STDERR_FILENO);
    if (showProgress) {
        connect(&exportJob, &ArchiveExportJob::progressed, this, [](int done, int planned) {
            std::fprintf(stderr, "\r%s", qPrintable(ProgressLine::of(done, planned)));
        });
    }
    // A signal that came before the job existed could cancel nothing, so it is applied here.
    if (interruption != 0)
        exportJob.cancel();
    const bool exported = exportJob.run();
    if (showProgress)
        std::fputc('\n', stderr);
    // Lets a signal still waiting in the event loop reach interrupt() before interruption is
    // tested below.
    QCoreApplication::processEvents();
    for (const ExportFailure &failure : exportJob.failures())
        printError(QStringLiteral("%1: %2").arg(failure.name, failure.reason));
    if (exportJob.outcome().storeChanged) {
        printError(tr("the design store changed while it was exported; designs read after the "
                      "change are not in the archive. Export again."));
    }
    if (interruption != 0) {
        if (!exportJob.wasCancelled())
            printError(tr("interrupted once %1 was complete").arg(name));
        else if (name == QLatin1String("-"))
            printError(tr("interrupted: the archive on standard output is cut short"));
        else
            printError(tr("interrupted: no archive was written"));
        // The signal outranks the job's own result, even when the archive is complete: signal 2
        // gives 130.
        return 128 + interruption;
    }
    return exported ? 0 : 1;
}

void ArchiveCommand::interrupt(int signal)
{
    // The first signal decides the exit status; later ones only cancel again.
    if (interruption == 0)
        interruption = signal;
    if (job)
        job->cancel();
}
