#include "exportwriter.h"

#include "existingfile.h"
#include "filedescriptor.h"
#include "filereplacer.h"
#include "mltconversion.h"
#include "storelayout.h"
#include "systemerror.h"

#include <algorithm>
#include <cerrno>
#include <exception>

#include <unistd.h>

ExportWriter::ExportWriter(const ExportPlan &plan, int dataFile,
                           const StoreSnapshot::File &dataAtOpen, const QString &dataProblem,
                           ExistingFiles existing)
    : plan(plan)
    , dataFile(dataFile)
    , dataAtOpen(dataAtOpen)
    , dataProblem(dataProblem)
    , existing(existing)
    , batches(batchesOf(plan.files()))
    , placed(plan.files().size(), Placed::No)
    , keptNames(existing == ExistingFiles::Keep ? plan.files().size() : 0)
{
}

std::vector<ExportWriter::FileRange> ExportWriter::batchesOf(
    const std::vector<ExportPlan::File> &files)
{
    constexpr size_t BatchFiles = 32;
    std::vector<std::vector<FileRange>>
        byFolderRun; // the batches of each run of files in one folder
    for (size_t begin = 0; begin < files.size();) {
        size_t end = begin + 1;
        while (end < files.size() && files[end].folder == files[begin].folder)
            ++end;
        byFolderRun.emplace_back();
        for (size_t at = begin; at < end; at += BatchFiles)
            byFolderRun.back().push_back({at, std::min(at + BatchFiles, end)});
        begin = end;
    }
    std::vector<FileRange> ordered;
    for (size_t round = 0;; ++round) {
        bool any = false;
        for (const std::vector<FileRange> &run : byFolderRun) {
            if (round < run.size()) {
                ordered.push_back(run[round]);
                any = true;
            }
        }
        if (!any)
            break;
    }
    return ordered;
}

void ExportWriter::writeBatches(const std::atomic<bool> &cancelled)
{
    const std::vector<ExportPlan::File> &files = plan.files();
    std::vector<ExportPlan::Failure> failures;
    QByteArray mlt;
    FileRange batch;
    FileDescriptor folder; // the batch's folder, open while its files are written
    QString folderFailure; // why it could not be opened
    for (size_t i = 0; !cancelled.load(std::memory_order_relaxed); ++i) {
        if (i == batch.end) {
            const size_t next = nextBatch.fetch_add(1);
            if (next >= batches.size())
                break;
            batch = batches[next];
            i = batch.begin;
            folder.reset(plan.openFolder(files[i].folder, folderFailure));
        }
        const ExportPlan::File &file = files[i];
        QString reason;
        Placement placement;
        // Whatever goes wrong with one file, such as memory running out for a huge design,
        // fails that design alone.
        try {
            reason = folder ? writeFile(file, folder.get(), mlt, placement) : folderFailure;
        } catch (const std::exception &error) {
            reason = QString::fromLocal8Bit(error.what());
        } catch (...) {
            reason = tr("an unexpected error");
        }
        if (reason.isEmpty()) {
            placed[i] = placement.how;
            if (placement.how == Placed::Kept)
                keptNames[i] = placement.keptName;
            if (placement.how == Placed::Skipped) {
                ++skipped;
            } else {
                ++exported;
                bytes += mlt.size();
            }
        } else {
            failures.push_back({file.sequence, file.designName, reason, file.folder, file.name});
        }
        ++done;
    }
    folder.reset();
    const std::lock_guard<std::mutex> lock(failuresLock);
    writeFailures.insert(writeFailures.end(), failures.begin(), failures.end());
}

QString ExportWriter::writeFile(const ExportPlan::File &file, int folder, QByteArray &mlt,
                                Placement &placement)
{
    if (file.recordCount > 0) {
        if (dataFile < 0)
            return dataProblem;
        const auto storeChanged = [] { return tr("the design store changed during the export"); };
        if (changed.load(std::memory_order_relaxed))
            return storeChanged();
        const MltConversion::Result read = file.offset < 0
            ? MltConversion::Result::CutShort
            : MltConversion::convertAt(dataFile, file.offset, file.recordCount, mlt);
        // Read after the store's application began to rewrite the file in place, the records
        // may be another design's, or cut short by the rewrite: checked after the read, so that
        // a read that saw new bytes also sees the new modification time.
        if (!dataUnchanged())
            return storeChanged();
        // A design that cannot be read whole gets no file: an earlier file of its name stays.
        if (read == MltConversion::Result::CutShort)
            return tr("the design's records are cut short in designs.bin");
        if (read == MltConversion::Result::ReadError)
            return tr("the store's data file cannot be read");
    } else {
        mlt = QByteArray(StoreLayout::MltHeaderSize, '\0');
    }
    return place(file, folder, mlt, placement);
}

QString ExportWriter::place(const ExportPlan::File &file, int folder, const QByteArray &bytes,
                            Placement &placement)
{
    if (existing == ExistingFiles::Replace) {
        const int error = FileReplacer::replace(folder, file.name, bytes);
        placement.how = Placed::Written;
        return error == 0 ? QString() : SystemError::text(error);
    }
    int error = FileReplacer::create(folder, file.name, bytes);
    if (error == EEXIST && ExistingFile::holds(folder, file.name, bytes))
        error = 0;
    if (error != EEXIST) {
        placement.how = Placed::Written;
        return error == 0 ? QString() : SystemError::text(error);
    }
    if (existing == ExistingFiles::Skip) {
        placement.how = Placed::Skipped;
        return QString();
    }
    if (existing == ExistingFiles::Error)
        return tr("exists");
    // Kept: under the plan's kept name, or where an entry took that meanwhile, or the plan had
    // none, under the first number that is free as the file is written.
    QByteArray name = file.keptName.isEmpty() ? plan.numberedName(file, 2) : file.keptName;
    for (int n = file.keptName.isEmpty() ? 3 : 2;
         (error = FileReplacer::create(folder, name, bytes)) == EEXIST; ++n) {
        name = plan.numberedName(file, n);
    }
    if (error != 0)
        return SystemError::text(error);
    placement = {Placed::Kept, name};
    return QString();
}

bool ExportWriter::dataUnchanged()
{
    const StoreSnapshot::File now = StoreSnapshot::File::ofDescriptor(dataFile);
    if (now.size == dataAtOpen.size && now.modifiedNs == dataAtOpen.modifiedNs)
        return true;
    changed = true;
    return false;
}

int ExportWriter::filesDone() const
{
    return done;
}

int ExportWriter::filesWritten() const
{
    return exported;
}

qint64 ExportWriter::bytesWritten() const
{
    return bytes;
}

int ExportWriter::filesSkipped() const
{
    return skipped;
}

bool ExportWriter::isWritten(size_t file) const
{
    return placed[file] == Placed::Written || placed[file] == Placed::Kept;
}

bool ExportWriter::isSkipped(size_t file) const
{
    return placed[file] == Placed::Skipped;
}

QByteArray ExportWriter::writtenName(size_t file) const
{
    return placed[file] == Placed::Kept ? keptNames[file] : plan.files()[file].name;
}

const std::vector<ExportPlan::Failure> &ExportWriter::failures() const
{
    return writeFailures;
}

bool ExportWriter::dataChanged() const
{
    return changed;
}
