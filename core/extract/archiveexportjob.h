#ifndef ARCHIVEEXPORTJOB_H
#define ARCHIVEEXPORTJOB_H

#include "exportjobbase.h"

#include <QString>

#include <memory>

// One export request carried out into one archive instead of a folder: the request's
// destination names the archive file, whose format its name gives (see ArchiveWriter), or "-"
// for a tar on standard output. The archive holds the tree that a drop of the payload on an
// empty folder of ext4 makes, path for path and byte for byte: the same plan (ExportPlan, made
// in no folder) and the same conversion (MltConversion).
//
// start(), run(), cancel(), progressed() and finished() are every export job's
// (ExportJobBase). The export plans and writes on one of the export threads; where the system
// gives none, within start().
//
// The archive is written to a part file beside its name and given the name only once it is
// complete (ArchiveFile): cancelled, or when the archive itself cannot be written (a full disk),
// no archive is left, an older one of that name stays as it was, and nothing counts as
// exported. A design that fails alone (its records cut short) is left out of the archive with
// its reason, and the rest is written, as the folder export writes the rest. The store is
// checked as ExportJob checks it: against the request's snapshot before anything is written,
// and each design is kept only when the data file has kept its size and modification time.
//
// failures() lists what could not be exported in payload order and, last, the archive itself,
// under its name, when it could not be written.
class ArchiveExportJob : public ExportJobBase
{
    Q_OBJECT

public:
    explicit ArchiveExportJob(const ExportRequest &request, QObject *parent = nullptr);
    ~ArchiveExportJob() override;

    // Whether the archive's name asks for a format this job writes.
    static bool isArchiveName(const QString &name);

    // Once finished(): whether a cancel stopped the export before the archive was put in place
    // (one that came later found it complete).
    bool wasCancelled() const override;
    // The designs in the archive, once it is in place.
    int designsExported() const override;

private:
    struct Running;

    // Opens the data file and checks the store.
    bool begin() override;
    // Plans the payload and writes the archive.
    void work() override;
    void collect() override;
    int designsDone() const override;

    std::unique_ptr<Running> running;
};

#endif
