// The phases of one export, in the order they begin:
//
//   check the store  open the drop folder and the store's data file, and compare them with the
//                    store the request expects (checkStore)
//   plan             walk the payload, make its folders and name its files (planAndWrite,
//                    ExportPlan)
//   batch            hand each step of planned files of one folder to the writers as it is
//                    planned (ExportWriter::addPlanned)
//   write            convert the designs and put their files in place while the planning goes
//                    on, on as many writers as pay for themselves (ExportWriter, ExportThreads);
//                    the planning thread writes too once the plan is made
//   collect          gather the failures in payload order and what was made in the drop folder
//                    (collect); the end is announced as every export job's is (ExportJobBase)
//
// A small payload of few records runs every phase on the calling thread within start(); any
// other plans and writes on the export threads, and is collected on the calling thread.
#include "exportjob.h"

#include "descriptorsleft.h"
#include "dragpayload.h"
#include "exporteddata.h"
#include "exportplan.h"
#include "exportthreads.h"
#include "exportwriter.h"
#include "filedescriptor.h"
#include "storelayout.h"
#include "systemerror.h"
#include "writercount.h"

#include <QFile>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A payload this small (a few dozen designs) of this few records in all is exported on the
// calling thread: starting threads and an event loop would cost more than the export itself,
// and so few records are read in a few milliseconds, where a single design of millions of
// records would keep the window from answering.
constexpr qsizetype DefaultInlinePayloadBytes = 2048;
constexpr qint64 InlineRecords = 100000;
// Each writer beyond the first should have this many files to write to pay for its thread.
constexpr int DefaultFilesPerWriter = 64;
// Writers beyond one per core gain nothing, and near one per core the file system's own locks
// (its inode tables, its journal) take what more threads would add: measured on 15 cores, 12
// writers wrote drops of many folders faster than 6 on tmpfs and ext4, and faster than 15 on
// ext4 (bench/results).
constexpr int WriterLimit = 12;
// What a writer holds open at most: the folder of its batch, the file it writes there and,
// where the file system has no unnamed files, a second descriptor of the part file that keeps
// its lock while the first is closed.
constexpr int DescriptorsPerWriter = 3;
// A finished plan of at least this many files is given up on an export thread.
constexpr size_t FilesGivenUpElsewhere = 4096;
// While the payload is planned, another writer is added where the files waiting unwritten grew
// by this many over the last FilesPlannedForAWriter files planned since the last was added.
constexpr size_t FilesWaitingForAWriter = 256;
constexpr size_t FilesPlannedForAWriter = 1024;
// While the payload is planned, at most this many writers write beside it: more would take so
// much of the file system from the planning that it ended later.
constexpr int WritersBesidePlanning = 7;
// What the plan holds open while it is made: the drop folder's lock, the folder that entries go
// into and those it lies in (up to 16), and the hidden folder of names where names fold.
constexpr int PlanDescriptors = 20;

// Whether the planned files have no more than limit records in all that a data file of
// dataSize bytes can hold: a design's records past the file's end are not read.
bool fewRecordsToRead(const std::vector<ExportPlan::File> &files, qint64 dataSize, qint64 limit)
{
    qint64 records = 0;
    for (const ExportPlan::File &file : files) {
        if (file.offset < 0 || file.offset >= dataSize)
            continue;
        const qint64 held = (dataSize - file.offset) / StoreLayout::ShortRecordSize;
        records += std::min<qint64>(std::max<qint32>(file.recordCount, 0), held);
        if (records > limit)
            return false;
    }
    return true;
}

// The failures, with their paths, and the files written or skipped where written is set, in
// payload order; failures is in that order already.
QList<ExportEntry> entriesOf(const ExportPlan &plan, const ExportWriter &writer,
                             const std::vector<ExportPlan::Failure> &failures, bool written)
{
    const auto pathOf = [&plan](int folder, const QByteArray &name) {
        if (folder < 0)
            return QString();
        const QByteArray path = plan.pathOf(folder);
        return QFile::decodeName(path.isEmpty() ? name : path + '/' + name);
    };
    QList<ExportEntry> entries;
    for (const ExportPlan::Failure &failure : failures)
        entries.append({failure.sequence, failure.name, pathOf(failure.folder, failure.entry),
                        failure.reason});
    if (written) {
        const std::vector<ExportPlan::File> &files = plan.files();
        for (size_t i = 0; i < files.size(); ++i) {
            if (writer.isWritten(i) || writer.isSkipped(i))
                entries.append({files[i].sequence, plan.designName(files[i]),
                                pathOf(files[i].folder, writer.writtenName(i)), QString(),
                                writer.isSkipped(i)});
        }
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto &a, const auto &b) { return a.sequence < b.sequence; });
    }
    return entries;
}

// A plan of many files takes milliseconds to give up, a name at a time, which the calling
// thread need not wait for: the window's would stop answering meanwhile, and the command
// line's is on its way out. Once made, a plan holds nothing open. A plan of fewer files is
// given up here, where that costs less than handing it to a thread, and so is one that no
// thread can be had for.
void giveUp(std::unique_ptr<ExportPlan> plan)
{
    if (plan->files().size() < FilesGivenUpElsewhere)
        return;
    std::shared_ptr<ExportPlan> held(std::move(plan));
    ExportThreads::hand([held]() mutable { held.reset(); });
}

} // namespace

// What one export holds open and shares between its planner and its writers, from start()
// until the job goes or starts again.
struct ExportJob::Running
{
    ~Running()
    {
        writer.reset();
        plan.reset(); // closes the folders it opened, before the drop folder
    }

    FileDescriptor dropFolder;
    ExportedData data;
    std::unique_ptr<ExportPlan> plan;
    std::unique_ptr<ExportWriter> writer;
    // The writer while it writes, for the progress read on the calling thread.
    std::atomic<const ExportWriter *> writing{nullptr};
    int exported = 0; // once the writer has gone
    qint64 bytes = 0; // written, once the writer has gone
    int skipped = 0;
};

ExportJob::ExportJob(const ExportRequest &request, QObject *parent)
    : ExportJobBase(request, parent)
    , maxWriters(defaultMaxWriters())
    , inlinePayloadBytes(DefaultInlinePayloadBytes)
    , filesPerWriter(DefaultFilesPerWriter)
{
}

ExportJob::ExportJob(const QString &designsPath, const QString &dropFolder,
                     const QByteArray &payload, QObject *parent)
    : ExportJob(ExportRequest(designsPath, payload, dropFolder), parent)
{
}

ExportJob::~ExportJob()
{
    stopWork();
}

void ExportJob::setMaxWriters(int writers)
{
    maxWriters = std::max(writers, 1);
}

void ExportJob::setListsWrittenFiles(bool lists)
{
    listsWrittenFiles = lists;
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

bool ExportJob::begin()
{
    entriesAtEnd.clear();
    topLevel.clear();
    running = std::make_unique<Running>();
    if (!checkStore())
        return false;
    if (request().payload().size() > inlinePayloadBytes)
        return true;
    planHere();
    // A few designs of many records: written on one thread, the window answering.
    if (!fewRecordsToRead(running->plan->files(), running->data.atOpen.size, InlineRecords))
        return true;
    writeHere();
    return false;
}

void ExportJob::work()
{
    if (running->plan)
        writeHere();
    else
        planAndWrite();
}

void ExportJob::workHere()
{
    if (!running->plan)
        planHere();
    writeHere();
}

// Opens the drop folder and the data file; false when the export can write nothing.
bool ExportJob::checkStore()
{
    const QString dropFolder = request().destination();
    running->dropFolder.reset(
        ::open(QFile::encodeName(dropFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!running->dropFolder) {
        addFailure({dropFolder, SystemError::text(errno)});
        return false;
    }
    return openData(running->data);
}

void ExportJob::prepare()
{
    const DragPayload payload(request().payload());
    running->plan = std::make_unique<ExportPlan>(running->dropFolder.get(),
                                                 QFile::encodeName(request().destination()).size(),
                                                 request().existingFiles());
    running->writer =
        std::make_unique<ExportWriter>(*running->plan, size_t(payload.designEntriesAtMost()),
                                       running->data.file.get(), running->data.atOpen,
                                       running->data.problem, request().existingFiles());
    running->writing = running->writer.get();
}

void ExportJob::planHere()
{
    prepare();
    DragPayload payload(request().payload());
    running->plan->make(payload, cancelled());
    setDesignsPlanned(int(running->plan->files().size()));
}

void ExportJob::writeHere()
{
    running->writer->addPlanned(running->plan->files().size());
    running->writer->endPlanning();
    running->writer->writeBatches(cancelled());
}

// Plans the payload and writes its files meanwhile on as many writers as they pay for
// (WriterCount), the planning thread among them once it has planned. While it plans, a writer
// is added only where the files planned wait for one: writers that keep up with the planning
// gain nothing from another, which would slow the planning down, since it shares the file
// system with them (see bench/results: a drop of many small folders).
void ExportJob::planAndWrite()
{
    // Each writer needs descriptors of its own, beside those the plan holds open; the first
    // writes with whatever is left, and fails the designs it cannot open files for with the
    // reason.
    const int left = DescriptorsLeft::count(PlanDescriptors + maxWriters * DescriptorsPerWriter);
    const int mostWriters = std::clamp((left - PlanDescriptors) / DescriptorsPerWriter, 1,
                                       maxWriters);
    WriterCount wanted(mostWriters, filesPerWriter);
    prepare();
    ExportWriter &writer = *running->writer;
    // A writer that the system gives no thread leaves its share to the others.
    std::vector<ExportThreads::Task> others;
    bool threadsToBeHad = true;
    const auto addWriter = [&] {
        ExportThreads::Task other = ExportThreads::start(
            [this, &writer] { writer.writeBatches(cancelled()); });
        threadsToBeHad = other.isStarted();
        if (threadsToBeHad)
            others.push_back(std::move(other));
    };
    size_t counted = 0;
    size_t plannedAtLastWriter = 0;
    size_t waitingAtLastWriter = 0;
    const auto planned = [&](size_t files) {
        setDesignsPlanned(int(files));
        const std::vector<ExportPlan::File> &plannedFiles = running->plan->files();
        for (; counted < files; ++counted)
            wanted.add(plannedFiles[counted].folder);
        writer.addPlanned(files);
        const size_t waitingFiles = writer.filesWaiting();
        const bool behind = others.empty()
            || (files >= plannedAtLastWriter + FilesPlannedForAWriter
                && waitingFiles >= waitingAtLastWriter + FilesWaitingForAWriter);
        if (behind && threadsToBeHad
            && int(others.size())
                < std::min({wanted.count(), mostWriters - 1, WritersBesidePlanning})) {
            addWriter();
            plannedAtLastWriter = files;
            waitingAtLastWriter = waitingFiles;
        }
    };
    DragPayload reader(request().payload());
    running->plan->make(reader, cancelled(), planned);
    writer.endPlanning();
    // The rest is written by as many writers as it pays for, this thread among them.
    while (threadsToBeHad && int(others.size()) < wanted.count() - 1)
        addWriter();
    writer.writeBatches(cancelled());
    for (ExportThreads::Task &other : others)
        other.wait();
}

void ExportJob::collect()
{
    if (running->writer) {
        std::vector<ExportPlan::Failure> all = running->plan->failures();
        const std::vector<ExportPlan::Failure> &written = running->writer->failures();
        all.insert(all.end(), written.begin(), written.end());
        addFailures(all);
        entriesAtEnd = entriesOf(*running->plan, *running->writer, all, listsWrittenFiles);
        topLevel = topLevelEntriesOf(*running);
        if (running->writer->dataChanged())
            noteStoreChanged();
        emitProgress();
        // What the plan and the writer hold open is closed as the export ends.
        running->exported = running->writer->filesWritten();
        running->bytes = running->writer->bytesWritten();
        running->skipped = running->writer->filesSkipped();
        running->writing = nullptr;
        running->writer.reset();
        giveUp(std::move(running->plan));
    } else {
        for (const ExportFailure &failure : failures())
            entriesAtEnd.append({-1, failure.name, QString(), failure.reason});
    }
}

int ExportJob::designsExported() const
{
    if (!running)
        return 0;
    const ExportWriter *writer = running->writing.load();
    return writer ? writer->filesWritten() : running->exported;
}

qint64 ExportJob::bytesWritten() const
{
    if (!running)
        return 0;
    const ExportWriter *writer = running->writing.load();
    return writer ? writer->bytesWritten() : running->bytes;
}

QList<ExportEntry> ExportJob::entries() const
{
    return entriesAtEnd;
}

int ExportJob::designsSkipped() const
{
    return running ? running->skipped : 0;
}

QStringList ExportJob::topLevelEntries() const
{
    return topLevel;
}

QStringList ExportJob::topLevelEntriesOf(const Running &current) const
{
    std::vector<ExportPlan::TopLevelFolder> entries = current.plan->topLevelFolders();
    const std::vector<ExportPlan::File> &files = current.plan->files();
    for (size_t i = 0; i < files.size(); ++i) {
        if (current.writer->isWritten(i) && current.plan->isDropFolder(files[i].folder))
            entries.push_back({current.writer->writtenName(i), files[i].sequence});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto &a, const auto &b) { return a.sequence < b.sequence; });
    const QString dropFolder = request().destination();
    const QString prefix = dropFolder.endsWith(QLatin1Char('/')) ? dropFolder
                                                                 : dropFolder + QLatin1Char('/');
    QStringList paths;
    for (const ExportPlan::TopLevelFolder &entry : entries)
        paths.append(prefix + QFile::decodeName(entry.name));
    return paths;
}

int ExportJob::designsDone() const
{
    const ExportWriter *writer = running->writing.load();
    return writer ? writer->filesDone() : 0;
}
