// The phases of one archive export, in the order they run:
//
//   check the store    open the store's data file and compare it and the index with the store
//                      the request expects (begin, ExportJobBase::openData)
//   open the archive   the part file beside the archive's name, and the format its name asks
//                      for (ArchiveFile, ArchiveWriter)
//   plan               walk the payload and name its folders and files as a drop would, in no
//                      folder (ExportPlan)
//   write              every folder, then every design in payload order, converted ahead on a
//                      few export threads (DesignConversions), each design only while the
//                      data file is unchanged
//   put in place       close the archive and give it its name, or remove it when cancelled or
//                      broken (ArchiveFile)
//   collect            gather the failures in payload order (collect); the end is announced
//                      as every export job's is (ExportJobBase)
//
// Every phase but the first and the last runs on one export thread, which alone writes the
// archive: an archive is one stream.
#include "archiveexportjob.h"

#include "archivefile.h"
#include "archivewriter.h"
#include "designconversions.h"
#include "dragpayload.h"
#include "exporteddata.h"
#include "exportjob.h"
#include "exportplan.h"
#include "filedescriptor.h"
#include "filesystemnaming.h"
#include "systemerror.h"

#include <algorithm>
#include <vector>

#include <ctime>

// What one archive export holds, from start() until the job goes or starts again.
struct ArchiveExportJob::Running
{
    ExportedData data;
    std::vector<ExportPlan::Failure> failures; // of the designs, in no particular order
    QString archiveFailure;                    // why the archive could not be written
    bool dataChanged = false;
    bool stoppedByCancel = false; // the cancel came before the archive was in place
    std::atomic<int> done{0};
    std::atomic<int> written{0};
    int exported = 0; // once in place
};

ArchiveExportJob::ArchiveExportJob(const ExportRequest &request, QObject *parent)
    : ExportJobBase(request, parent)
{
}

ArchiveExportJob::~ArchiveExportJob()
{
    stopWork();
}

bool ArchiveExportJob::isArchiveName(const QString &name)
{
    ArchiveWriter::Format format;
    return ArchiveWriter::formatOf(name, format);
}

bool ArchiveExportJob::begin()
{
    running = std::make_unique<Running>();
    return openData(running->data);
}

void ArchiveExportJob::work()
{
    Running &current = *running;
    const QString name = request().destination();
    ArchiveWriter::Format format;
    if (!ArchiveWriter::formatOf(name, format)) {
        current.archiveFailure = tr("not an archive's name: it ends in none of .tar, .tar.gz, "
                                    ".tar.xz, .tar.zst and .zip");
        return;
    }
    int error = 0;
    ArchiveFile file = ArchiveFile::create(name, error);
    if (!file.isOpen()) {
        current.archiveFailure = SystemError::text(error);
        return;
    }
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    ArchiveWriter archive(format, now);
    current.archiveFailure = archive.open(file.descriptor());

    // Names as a folder of ext4 takes them: any character but "/" and the zero character.
    ExportPlan plan{FileSystemNaming()};
    DragPayload payload(request().payload());
    plan.make(payload, cancelled());
    current.failures = plan.failures();
    setDesignsPlanned(int(plan.files().size()));

    for (const QByteArray &folder : plan.folderPaths()) {
        if (!current.archiveFailure.isEmpty() || cancelled())
            break;
        current.archiveFailure = archive.addFolder(folder);
    }
    // A thread converts ahead for every 64 designs, up to as many as the folder export writes
    // on, less the one that writes the archive.
    const std::vector<ExportPlan::File> &designs = plan.files();
    const int threads = int(
        std::clamp<size_t>(designs.size() / 64, 0, size_t(ExportJob::defaultMaxWriters() - 1)));
    DesignConversions conversions(designs, current.data.file.get(), current.data.atOpen,
                                  current.data.problem, threads);
    for (const ExportPlan::File &design : designs) {
        if (!current.archiveFailure.isEmpty() || cancelled().load(std::memory_order_relaxed))
            break;
        const DesignConversions::Converted converted = conversions.takeNext();
        if (converted.failure.isEmpty()) {
            const QByteArray folder = plan.pathOf(design.folder);
            current.archiveFailure = archive.addFile(folder.isEmpty() ? design.name
                                                                      : folder + '/' + design.name,
                                                     converted.mlt);
            if (current.archiveFailure.isEmpty())
                ++current.written;
        } else {
            current.failures.push_back({design.sequence, plan.designName(design), converted.failure,
                                        design.folder, design.name});
        }
        ++current.done;
    }
    current.dataChanged = conversions.dataChanged();
    if (cancelled() || !current.archiveFailure.isEmpty()) {
        current.stoppedByCancel = current.archiveFailure.isEmpty();
        return; // the part file goes with file
    }
    current.archiveFailure = archive.close();
    if (current.archiveFailure.isEmpty()) {
        error = file.putInPlace();
        if (error != 0)
            current.archiveFailure = SystemError::text(error);
    }
    if (current.archiveFailure.isEmpty())
        current.exported = current.written;
}

void ArchiveExportJob::collect()
{
    addFailures(running->failures);
    if (!running->archiveFailure.isEmpty())
        addFailure({request().destination(), running->archiveFailure});
    if (running->dataChanged)
        noteStoreChanged();
    running->data.file.close();
    emitProgress();
}

bool ArchiveExportJob::wasCancelled() const
{
    return running && running->stoppedByCancel;
}

int ArchiveExportJob::designsExported() const
{
    return running ? running->exported : 0;
}

int ArchiveExportJob::designsDone() const
{
    return running->done;
}
