#ifndef ARCHIVEEXPORTJOB_H
#define ARCHIVEEXPORTJOB_H

#include "exportfailure.h"
#include "exportoutcome.h"
#include "exportrequest.h"
#include "exportthreads.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <memory>
#include <optional>

// One export request carried out into one archive instead of a folder: the request's
// destination names the archive file, whose format its name gives (see ArchiveWriter), or "-"
// for a tar on standard output. The archive holds the tree that a drop of the payload on an
// empty folder of ext4 makes, path for path and byte for byte: the same plan (ExportPlan, made
// in no folder) and the same conversion (MltConversion).
//
// start() begins the export and finished() announces its end, once per start(); run() is
// start() that keeps the calling thread's events going until the end, as ExportJob's does.
// progressed() reports designs done of planned while it works. The export plans and writes on
// one of the export threads; where the system gives none, within start().
//
// The archive is written to a part file beside its name and given the name only once it is
// complete (ArchiveFile): cancelled, or when the archive itself cannot be written (a full disk),
// no archive is left, an older one of that name stays as it was, and nothing counts as
// exported. A design that fails alone (its records cut short) is left out of the archive with
// its reason, and the rest is written, as the folder export writes the rest. The store is
// checked as ExportJob checks it: against the request's snapshot before anything is written,
// and each design is kept only when the data file has kept its size and modification time.
class ArchiveExportJob : public QObject
{
    Q_OBJECT

public:
    explicit ArchiveExportJob(const ExportRequest &request, QObject *parent = nullptr);
    ~ArchiveExportJob() override;

    // Whether the archive's name asks for a format this job writes.
    static bool isArchiveName(const QString &name);

    // Begins the export; not to be called again before finished().
    void start();
    // Exports everything, or up to a cancel, and returns once finished() has been announced.
    // True when every folder and design is in the archive, and the archive in place.
    bool run();
    // Safe from any thread.
    void cancel();

    // Once finished():
    bool isComplete() const;
    // Whether a cancel stopped the export before the archive was put in place (one that came
    // later found it complete).
    bool wasCancelled() const;
    int designsPlanned() const;
    int designsExported() const;
    // What could not be exported, in payload order; last, the archive itself when it could not
    // be written, under its name.
    QList<ExportFailure> failures() const;
    ExportOutcome outcome() const;

signals:
    void progressed(int done, int planned);
    // The export has ended: the archive is in place, or cancelled or failed and gone.
    void finished();
    // From the export thread: the work of start number forStart is done.
    void workDone(int forStart, QPrivateSignal);

private:
    struct Running;

    bool checkStore();
    void work();
    void collect(int forStart);
    void emitProgress();

    const ExportRequest request;
    std::atomic<bool> cancelled{false};
    int starts = 0;
    bool ended = true;
    bool storeChanged = false;
    std::unique_ptr<Running> running;
    std::optional<ExportThreads::Task> worker;
    QTimer progressTimer;
    QList<ExportFailure> failed;
};

#endif
