#include "exportjob.h"

#include "descriptorsleft.h"
#include "dragpayload.h"
#include "exportplan.h"
#include "exportthreads.h"
#include "filereplacer.h"
#include "mltconversion.h"
#include "storefile.h"
#include "storelayout.h"

#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A payload this small (a few dozen designs) of this few records in all is exported on the
// calling thread: starting threads and an event loop would cost more than the export itself.
// Records are read at about 18 million a second here: the window waits a few milliseconds at
// most, where a single design of millions of records would have kept it from answering.
constexpr qsizetype DefaultInlinePayloadBytes = 2048;
constexpr qint64 InlineRecords = 100000;
// Each writer beyond the first should have this many files to write to pay for its thread.
constexpr int DefaultFilesPerWriter = 64;
// Measured on 16 cores, 100,000 designs in 100 folders: 8 writers took 0.27 of the floor's
// time and 16 took 0.24; in one folder, more than 4 gained nothing.
constexpr int WriterLimit = 8;
constexpr int ProgressIntervalMs = 100;
// What a writer holds open at most: the folder of its batch and the file it writes there.
constexpr int DescriptorsPerWriter = 2;

// Planned files [begin, end), all in one folder.
struct FileRange
{
    size_t begin = 0;
    size_t end = 0;
};

// Whether the designs of payload have no more than limit records in all that a data file of
// dataSize bytes can hold: a design's records past the file's end are not read.
bool fewRecordsToRead(const QByteArray &payload, qint64 dataSize, qint64 limit)
{
    DragPayload reader(payload);
    DragPayload::Entry entry;
    qint64 records = 0;
    while (records <= limit && reader.readEntry(entry)) {
        if (entry.flag != DragPayload::DesignEntry || entry.offset < 0 || entry.offset >= dataSize)
            continue;
        const qint64 held = (dataSize - entry.offset) / StoreLayout::ShortRecordSize;
        records += std::min<qint64>(std::max<qint32>(entry.recordCount, 0), held);
    }
    return records <= limit;
}

// Cuts the planned files into batches of at most BatchFiles files of one folder, ordered so
// that batches taken one after another are in different folders where the plan has several:
// a folder takes one new name at a time, and writers in one folder mostly wait for each other.
// (Measured on ext4 here: 8 writers in one folder each time were no faster than 2, and spread
// over 100 folders they were 3.7 times as fast.)
std::vector<FileRange> batchesOf(const std::vector<ExportPlan::File> &files)
{
    constexpr size_t BatchFiles = 32;
    std::vector<std::vector<FileRange>> byRun; // the batches of each run of files in one folder
    for (size_t begin = 0; begin < files.size();) {
        size_t end = begin + 1;
        while (end < files.size() && files[end].folder == files[begin].folder)
            ++end;
        byRun.emplace_back();
        for (size_t at = begin; at < end; at += BatchFiles)
            byRun.back().push_back({at, std::min(at + BatchFiles, end)});
        begin = end;
    }
    std::vector<FileRange> batches;
    for (size_t round = 0;; ++round) {
        bool any = false;
        for (const std::vector<FileRange> &run : byRun) {
            if (round < run.size()) {
                batches.push_back(run[round]);
                any = true;
            }
        }
        if (!any)
            break;
    }
    return batches;
}

} // namespace

// What the planner and the writers share while one run() lasts.
struct ExportJob::Work
{
    ~Work()
    {
        plan.reset(); // closes the folders it opened, before the drop folder
        if (dropFolder >= 0)
            ::close(dropFolder);
        if (dataFile >= 0)
            ::close(dataFile);
    }

    int dropFolder = -1;
    int dataFile = -1;
    StoreSnapshot::File dataAtOpen; // the data file as the export opened it
    QString dataProblem;            // why the data file could not be opened, when it could not
    std::atomic<bool> dataChanged{false};
    std::unique_ptr<ExportPlan> plan;
    std::atomic<int> planned{0};
    std::atomic<int> done{0};
    std::atomic<int> exported{0};
    std::vector<FileRange> batches; // of the planned files, in the order writers take them
    std::vector<char> written;      // of each planned file; each is set by one writer only
    std::atomic<size_t> nextBatch{0};
    std::atomic<bool> finished{false}; // work() has returned
    std::mutex failuresLock;
    std::vector<ExportPlan::Failure> writeFailures;

    // Writes batch after batch of planned files until none is left or the job is cancelled.
    void writeFiles(const std::atomic<bool> &cancelled);
    // Returns why the file could not be written into the open folder, or nothing.
    QString writeFile(const ExportPlan::File &file, int folder, QByteArray &mlt);
    // Whether the data file still has the size and modification time it was opened with.
    bool dataUnchanged();
};

void ExportJob::Work::writeFiles(const std::atomic<bool> &cancelled)
{
    const std::vector<ExportPlan::File> &files = plan->files();
    std::vector<ExportPlan::Failure> failures;
    QByteArray mlt;
    FileRange batch;
    int folder = -1;       // the batch's folder, open while its files are written
    QString folderFailure; // why it could not be opened
    for (size_t i = 0; !cancelled.load(std::memory_order_relaxed); ++i) {
        if (i == batch.end) {
            const size_t next = nextBatch.fetch_add(1);
            if (next >= batches.size())
                break;
            batch = batches[next];
            i = batch.begin;
            if (folder >= 0)
                ::close(folder);
            folder = plan->openFolder(files[i].folder, folderFailure);
        }
        const ExportPlan::File &file = files[i];
        QString reason;
        // Whatever goes wrong with one file, such as memory running out for a huge design,
        // fails that design alone.
        try {
            reason = folder < 0 ? folderFailure : writeFile(file, folder, mlt);
        } catch (const std::exception &error) {
            reason = QString::fromLocal8Bit(error.what());
        } catch (...) {
            reason = tr("an unexpected error");
        }
        if (reason.isEmpty()) {
            written[i] = true;
            ++exported;
        } else {
            failures.push_back({file.sequence, file.designName, reason});
        }
        ++done;
    }
    if (folder >= 0)
        ::close(folder);
    const std::lock_guard<std::mutex> lock(failuresLock);
    writeFailures.insert(writeFailures.end(), failures.begin(), failures.end());
}

QString ExportJob::Work::writeFile(const ExportPlan::File &file, int folder, QByteArray &mlt)
{
    if (file.recordCount > 0) {
        if (dataFile < 0)
            return dataProblem;
        const auto changed = [] { return tr("the design store changed during the export"); };
        if (dataChanged.load(std::memory_order_relaxed))
            return changed();
        const MltConversion::Result read = file.offset < 0
            ? MltConversion::Result::CutShort
            : MltConversion::convertAt(dataFile, file.offset, file.recordCount, mlt);
        // Read after the store's application began to rewrite the file in place, the records
        // may be another design's, or cut short by the rewrite: checked after the read, so that
        // a read that saw new bytes also sees the new modification time.
        if (!dataUnchanged())
            return changed();
        // A design that cannot be read whole gets no file: an earlier file of its name stays.
        if (read == MltConversion::Result::CutShort)
            return tr("the design's records are cut short in designs.bin");
        if (read == MltConversion::Result::ReadError)
            return tr("the store's data file cannot be read");
    } else {
        mlt = QByteArray(StoreLayout::MltHeaderSize, '\0');
    }
    const int error = FileReplacer::replace(folder, file.name, mlt);
    return error == 0 ? QString() : qt_error_string(error);
}

bool ExportJob::Work::dataUnchanged()
{
    const StoreSnapshot::File now = StoreSnapshot::File::ofDescriptor(dataFile);
    if (now.size == dataAtOpen.size && now.modifiedNs == dataAtOpen.modifiedNs)
        return true;
    dataChanged = true;
    return false;
}

ExportJob::ExportJob(const QString &designsPath, const QString &dropFolder,
                     const QByteArray &payload, QObject *parent)
    : QObject(parent)
    , designsPath(designsPath)
    , dropFolder(dropFolder)
    , payload(payload)
    , maxWriters(defaultMaxWriters())
    , inlinePayloadBytes(DefaultInlinePayloadBytes)
    , filesPerWriter(DefaultFilesPerWriter)
{
}

ExportJob::~ExportJob() = default;

void ExportJob::setExpectedStore(const StoreSnapshot &store)
{
    expectedStore = store;
}

void ExportJob::setMaxWriters(int writers)
{
    maxWriters = std::max(writers, 1);
}

void ExportJob::setThreadThresholds(qsizetype inlineBytes, int filesForAWriter)
{
    inlinePayloadBytes = inlineBytes;
    filesPerWriter = std::max(filesForAWriter, 1);
}

int ExportJob::defaultMaxWriters()
{
    return std::clamp(QThread::idealThreadCount(), 1, WriterLimit);
}

bool ExportJob::run()
{
    failed.clear();
    topLevel.clear();
    storeChanged = false;
    state = std::make_unique<Work>();
    state->dropFolder = ::open(QFile::encodeName(dropFolder).constData(),
                               O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (state->dropFolder < 0) {
        failed.append({dropFolder, qt_error_string(errno)});
        return false;
    }
    // A design that needs data that cannot be read fails alone; a data file that is not a
    // regular file is not read at all (StoreFile).
    // A data file that is there but cannot be opened (no descriptor left, say) is compared by
    // its path, so that the designs fail with that reason rather than a store that changed.
    StoreFile data = StoreFile::open(designsPath);
    state->dataAtOpen = data.isOpen() ? StoreSnapshot::File::ofDescriptor(data.descriptor())
                                      : StoreSnapshot::File::at(designsPath);
    state->dataProblem = data.problem();
    state->dataFile = data.release();
    if (!expectedStore.isNull()
        && (state->dataAtOpen != expectedStore.data()
            || StoreSnapshot::File::at(expectedStore.indexPath()) != expectedStore.index())) {
        storeChanged = true;
        return false;
    }

    if (payload.size() <= inlinePayloadBytes
        && fewRecordsToRead(payload, state->dataAtOpen.size, InlineRecords)) {
        work();
    } else {
        QEventLoop loop;
        connect(this, &ExportJob::workFinished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        ExportThreads::Task planner = ExportThreads::start([this] {
            work();
            emit workFinished(QPrivateSignal());
        });
        if (planner.isStarted()) {
            QTimer progressTimer;
            connect(&progressTimer, &QTimer::timeout, this, &ExportJob::emitProgress);
            progressTimer.start(ProgressIntervalMs);
            loop.exec();
            // The loop also ends when the application quits: then the export stops early.
            if (!state->finished)
                cancel();
            planner.wait();
        } else {
            // No thread to be had: the work is done here, the window waiting.
            work();
        }
    }

    std::vector<ExportPlan::Failure> all = state->plan->failures();
    all.insert(all.end(), state->writeFailures.begin(), state->writeFailures.end());
    std::stable_sort(all.begin(), all.end(), [](const auto &a, const auto &b) {
        return a.sequence < b.sequence;
    });
    for (const ExportPlan::Failure &failure : all)
        failed.append({failure.name, failure.reason});
    topLevel = topLevelEntriesOf(*state);
    storeChanged = state->dataChanged;
    emitProgress();
    const bool complete = failed.isEmpty() && !wasCancelled();
    state->plan.reset();
    return complete;
}

void ExportJob::cancel()
{
    cancelled = true;
}

bool ExportJob::wasCancelled() const
{
    return cancelled;
}

int ExportJob::designsPlanned() const
{
    return state ? state->planned.load() : 0;
}

int ExportJob::designsExported() const
{
    return state ? state->exported.load() : 0;
}

QList<ExportFailure> ExportJob::failures() const
{
    return failed;
}

ExportOutcome ExportJob::outcome() const
{
    return {failed, designsPlanned(), designsExported(), wasCancelled(), storeChanged};
}

QStringList ExportJob::topLevelEntries() const
{
    return topLevel;
}

QStringList ExportJob::topLevelEntriesOf(const Work &work) const
{
    std::vector<ExportPlan::TopLevelFolder> entries = work.plan->topLevelFolders();
    const std::vector<ExportPlan::File> &files = work.plan->files();
    for (size_t i = 0; i < files.size(); ++i) {
        if (work.written[i] && work.plan->isDropFolder(files[i].folder))
            entries.push_back({files[i].name, files[i].sequence});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto &a, const auto &b) { return a.sequence < b.sequence; });
    const QString prefix = dropFolder.endsWith(QLatin1Char('/')) ? dropFolder
                                                                 : dropFolder + QLatin1Char('/');
    QStringList paths;
    for (const ExportPlan::TopLevelFolder &entry : entries)
        paths.append(prefix + QFile::decodeName(entry.name));
    return paths;
}

// Plans the payload, then writes its files on as many writers as pay for themselves.
void ExportJob::work()
{
    DragPayload reader(payload);
    state->plan = std::make_unique<ExportPlan>(state->dropFolder,
                                               QFile::encodeName(dropFolder).size());
    state->plan->make(reader, cancelled);
    const size_t fileCount = state->plan->files().size();
    state->batches = batchesOf(state->plan->files());
    state->written.assign(fileCount, false);
    state->planned = int(fileCount);

    // Each writer beyond the first needs descriptors of its own; the first writes with
    // whatever is left, and fails the designs it cannot open files for with the reason.
    const int byFiles =
        int(std::clamp<size_t>(fileCount / size_t(filesPerWriter), 1, size_t(maxWriters)));
    const int byDescriptors =
        DescriptorsLeft::count(byFiles * DescriptorsPerWriter) / DescriptorsPerWriter;
    const int writers = std::clamp(byDescriptors, 1, byFiles);
    // A writer that the system gives no thread leaves its share to the others, and one that
    // begins once every batch is taken finds none.
    std::vector<ExportThreads::Task> others;
    for (int i = 1; i < writers; ++i)
        others.push_back(ExportThreads::start([this] { state->writeFiles(cancelled); }));
    state->writeFiles(cancelled);
    for (ExportThreads::Task &other : others)
        other.wait();
    state->finished = true;
}

void ExportJob::emitProgress()
{
    emit progressed(state->done, state->planned);
}
