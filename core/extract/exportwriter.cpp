#include "exportwriter.h"

#include "existingfile.h"
#include "filedescriptor.h"
#include "filereplacer.h"
#include "mltconversion.h"
#include "recordspan.h"
#include "storelayout.h"
#include "systemerror.h"
#include "writercount.h"

#include <algorithm>
#include <cerrno>
#include <exception>

#include <unistd.h>

namespace {

// The most bytes of converted designs a writer holds before it puts them in place: the designs
// converted since the data file was last checked wait for the next check.
constexpr qsizetype ConvertedBytesAtOnce = 1 << 20;

} // namespace

ExportWriter::ExportWriter(const ExportPlan &plan, size_t filesAtMost, int dataFile,
                           const StoreSnapshot::File &dataAtOpen, const QString &dataProblem,
                           ExistingFiles existing)
    : plan(plan)
    , dataFile(dataFile)
    , dataAtOpen(dataAtOpen)
    , dataProblem(dataProblem)
    , existing(existing)
    , placed(filesAtMost, Placed::No)
{
}

void ExportWriter::addPlanned(size_t planned)
{
    const std::vector<ExportPlan::File> &files = plan.files();
    {
        const std::lock_guard<std::mutex> lock(queueLock);
        while (cut < planned) {
            const int folder = files[cut].folder;
            size_t end = cut + 1;
            while (end < planned && end - cut < ExportPlan::FilesPlannedStep
                   && files[end].folder == folder) {
                ++end;
            }
            if (size_t(folder) >= folders.size())
                folders.resize(std::max(size_t(folder) + 1, folders.size() * 2));
            FolderQueue &queue = folders[size_t(folder)];
            // A folder is listed while it has batches waiting.
            if (queue.batches.empty())
                foldersWaiting.push_back(folder);
            queue.batches.push_back({cut, end, folder});
            waitingFiles += end - cut;
            cut = end;
        }
        // A waking costs the planning a system call: where a writer is awake, which looks at
        // the queue before it sleeps, one that sleeps is woken only once a step's worth of
        // files waits, not for each small folder.
        if (writersAwake > 0 && waitingFiles < ExportPlan::FilesPlannedStep)
            return;
    }
    // Every writer can take any batch: one woken for the new ones is enough.
    queueChanged.notify_one();
}

void ExportWriter::endPlanning()
{
    {
        const std::lock_guard<std::mutex> lock(queueLock);
        planningEnded = true;
    }
    queueChanged.notify_all();
}

bool ExportWriter::takeBatch(Batch &batch, const std::atomic<bool> &cancelled)
{
    std::unique_lock<std::mutex> lock(queueLock);
    for (;;) {
        if (cancelled.load(std::memory_order_relaxed))
            break;
        // No more folders are busy than there are writers, so the first folder free comes
        // within a few, and where none is free the list is that short.
        auto chosen = foldersWaiting.end();
        for (auto at = foldersWaiting.begin(); at != foldersWaiting.end(); ++at) {
            const int busy = folders[size_t(*at)].writers;
            if (busy == 0) {
                chosen = at;
                break;
            }
            if (busy < WriterCount::WritersPerFolder && chosen == foldersWaiting.end())
                chosen = at;
        }
        if (chosen != foldersWaiting.end()) {
            FolderQueue &queue = folders[size_t(*chosen)];
            batch = queue.batches[queue.next++];
            ++queue.writers;
            waitingFiles -= batch.end - batch.begin;
            if (queue.next == queue.batches.size()) {
                queue.batches.clear();
                queue.next = 0;
                foldersWaiting.erase(chosen);
            }
            // Where more batches wait, the next writer is woken for them.
            if (!foldersWaiting.empty()) {
                lock.unlock();
                queueChanged.notify_one();
            }
            return true;
        }
        if (foldersWaiting.empty() && planningEnded)
            break;
        --writersAwake;
        queueChanged.wait(lock);
        ++writersAwake;
    }
    --writersAwake;
    // The writers still waiting end too.
    lock.unlock();
    queueChanged.notify_all();
    return false;
}

void ExportWriter::leaveBatch(const Batch &batch)
{
    {
        const std::lock_guard<std::mutex> lock(queueLock);
        --folders[size_t(batch.folder)].writers;
    }
    queueChanged.notify_one();
}

void ExportWriter::writeBatches(const std::atomic<bool> &cancelled)
{
    std::vector<ExportPlan::Failure> failures;
    Batch batch;
    int openedFolder = -1; // the folder whose handle is open, kept for its next batch
    FileDescriptor folder;
    QString folderFailure; // why it could not be opened
    RecordSpan records;    // of the batch, where its designs lie close in the data file
    {
        const std::lock_guard<std::mutex> lock(queueLock);
        ++writersAwake;
    }
    while (takeBatch(batch, cancelled)) {
        if (batch.folder != openedFolder) {
            folderFailure.clear();
            folder.reset(plan.openFolder(batch.folder, folderFailure));
            openedFolder = batch.folder;
        }
        writeBatch(batch, folder.get(), folderFailure, records, cancelled, failures);
        leaveBatch(batch);
    }
    folder.reset();
    const std::lock_guard<std::mutex> lock(resultsLock);
    writeFailures.insert(writeFailures.end(), failures.begin(), failures.end());
}

void ExportWriter::writeBatch(const Batch &batch, int folder, const QString &folderFailure,
                              RecordSpan &records, const std::atomic<bool> &cancelled,
                              std::vector<ExportPlan::Failure> &failures)
{
    const std::vector<ExportPlan::File> &files = plan.files();
    readRecords(batch, records);
    // Whatever goes wrong with one file, such as memory running out for a huge design, fails
    // that design alone.
    const auto guarded = [](auto step) {
        try {
            return step();
        } catch (const std::exception &error) {
            return QString::fromLocal8Bit(error.what());
        } catch (...) {
            return tr("an unexpected error");
        }
    };
    std::vector<QByteArray> converted(batch.end - batch.begin);
    std::vector<QString> reasons(batch.end - batch.begin);
    for (size_t from = batch.begin; from < batch.end;) {
        // Converted first, then checked against the data file once for all of them, then put
        // in place.
        size_t to = from;
        bool read = false;
        for (qsizetype held = 0; to < batch.end && held < ConvertedBytesAtOnce; ++to) {
            QByteArray &mlt = converted[to - batch.begin];
            QString &reason = reasons[to - batch.begin];
            if (folder < 0) {
                reason = folderFailure;
                continue;
            }
            reason = guarded([&] { return convert(files[to], records, mlt); });
            read = read || files[to].recordCount > 0;
            held += mlt.size();
        }
        const bool unchanged = !read || dataUnchanged();
        for (size_t i = from; i < to; ++i) {
            if (cancelled.load(std::memory_order_relaxed))
                return;
            const ExportPlan::File &file = files[i];
            QByteArray &mlt = converted[i - batch.begin];
            QString &reason = reasons[i - batch.begin];
            // Read after the store's application began to rewrite the file in place, the
            // records may be another design's, or cut short by the rewrite: the data file is
            // checked after the reads, so that a read that saw new bytes also sees the new
            // modification time.
            if (!unchanged && file.recordCount > 0 && dataFile >= 0)
                reason = tr("the design store changed during the export");
            Placement placement;
            if (reason.isEmpty())
                reason = guarded([&] { return place(file, folder, mlt, placement); });
            if (reason.isEmpty()) {
                placed[i] = placement.how;
                if (placement.how == Placed::Kept) {
                    const std::lock_guard<std::mutex> lock(resultsLock);
                    keptNames[i] = placement.keptName;
                }
                if (placement.how == Placed::Skipped) {
                    ++skipped;
                } else {
                    ++exported;
                    bytes += mlt.size();
                }
            } else {
                failures.push_back(
                    {file.sequence, plan.designName(file), reason, file.folder, file.name});
            }
            mlt = QByteArray();
            ++done;
        }
        from = to;
    }
}

void ExportWriter::readRecords(const Batch &batch, RecordSpan &records) const
{
    std::vector<RecordSpan::Design> designs;
    if (dataFile >= 0) {
        const std::vector<ExportPlan::File> &files = plan.files();
        for (size_t i = batch.begin; i < batch.end; ++i)
            designs.push_back({files[i].offset, files[i].recordCount});
    }
    const RecordSpan::Extent extent = RecordSpan::extentOf(designs);
    // Where the designs lie apart or the read fails, each design is read on its own.
    records.read(dataFile, extent.offset, extent.length);
}

QString ExportWriter::convert(const ExportPlan::File &file, const RecordSpan &records,
                              QByteArray &mlt)
{
    if (file.recordCount <= 0) {
        mlt = QByteArray(StoreLayout::MltHeaderSize, '\0');
        return QString();
    }
    if (dataFile < 0)
        return dataProblem;
    if (changed.load(std::memory_order_relaxed))
        return tr("the design store changed during the export");
    const MltConversion::Result read = file.offset < 0
        ? MltConversion::Result::CutShort
        : records.convert(dataFile, file.offset, file.recordCount, mlt);
    // A design that cannot be read whole gets no file: an earlier file of its name stays.
    if (read == MltConversion::Result::CutShort)
        return tr("the design's records are cut short in designs.bin");
    if (read == MltConversion::Result::ReadError)
        return tr("the store's data file cannot be read");
    return QString();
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

size_t ExportWriter::filesWaiting() const
{
    return waitingFiles;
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
    return placed[file] == Placed::Kept ? keptNames.at(file) : plan.files()[file].name;
}

const std::vector<ExportPlan::Failure> &ExportWriter::failures() const
{
    return writeFailures;
}

bool ExportWriter::dataChanged() const
{
    return changed;
}
