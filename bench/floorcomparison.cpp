/*
 * Compares velk-export and a drop on the folder model with a plain writer of the same tree, the
 * raw floor, and gives the figures as rows of markdown tables. A Cell writes one store, exports it
 * once and keeps that tree as the reference, which the floor writes out and the checks compare
 * with. Each timed run gets a new synced folder and removes it afterwards. Rounds start at -1:
 * that one checks the trees and its times are dropped. A second table times the export job alone
 * with different numbers of writers.
 */
#include "floorcomparison.h"

#include "rawfloor.h"
#include "report.h"
#include "stores.h"
#include "timing.h"

#include "dirmodel.h"
#include "dragpayload.h"
#include "exportjob.h"
#include "filedescriptor.h"
#include "velkview.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <spawn.h>
#include <sys/fanotify.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

const QByteArray VelkExport = QByteArrayLiteral(VELK_EXPORT);

enum class Shape { Typical, OneFolder, ManySmall };

const char *shapeTitle(Shape shape)
{
    switch (shape) {
    case Shape::Typical:
        return "typical";
    case Shape::OneFolder:
        return "one folder";
    case Shape::ManySmall:
        return "many small folders";
    }
    return "";
}

Catalogue catalogueOf(Shape shape, int designs)
{
    // The same shape and size give the same seed, and the shapes differ at one size: 1,000 designs
    // give 1003, 1010 and 1017.
    const quint32 seed = quint32(designs) + quint32(shape) * 7 + 3;
    switch (shape) {
    case Shape::Typical:
        // The division drops a remainder, so designs has to be a multiple of 100 here: 1,050 would
        // give 10 designs in each of 100 subgroups, 1,000 in all, and the Cell's count of the
        // exported files would stop the run.
        return makeCatalogue(10, 10, designs / 100, seed);
    case Shape::OneFolder:
        return makeCatalogue(1, 1, designs, seed);
    case Shape::ManySmall: {
        // Ten designs to a subgroup at either size: 10,000 designs make 10 groups of 100
        // subgroups, and 1,000,000 make 100 groups of 1,000. Here designs has to divide evenly by
        // 10 and then by groups.
        const int groups = designs >= 1000000 ? 100 : 10;
        return makeCatalogue(groups, designs / 10 / groups, 10, seed);
    }
    }
    return {};
}

void writeStore(Shape shape, int designs, const QString &folder)
{
    const Catalogue catalogue = catalogueOf(shape, designs);
    StoreWriter store;
    // The records are drawn one design after another from this single generator, so the order of
    // the walk decides which design gets which records.
    std::mt19937 random(quint32(designs) + 5);
    forEachDesign(catalogue, [&](qsizetype group, qsizetype subgroup, qsizetype design) {
        store.addDesign(catalogue.bytes(catalogue.groups[group]),
                        catalogue.bytes(catalogue.subgroups[subgroup]),
                        catalogue.bytes(catalogue.designs[design]), designRecords(random));
    });
    if (!store.writeTo(folder))
        fail(QStringLiteral("could not write the store into %1").arg(folder));
}

QString fileSystemName(const QString &folder)
{
    // The result is only a label in the tables, so a failed call gives "?" and does not end the
    // run. A file system without a name here shows its type number in hexadecimal.
    struct statfs status;
    if (::statfs(QFile::encodeName(folder).constData(), &status) != 0)
        return QStringLiteral("?");
    switch (status.f_type) {
    case TMPFS_MAGIC:
        return QStringLiteral("tmpfs");
    case EXT4_SUPER_MAGIC:
        return QStringLiteral("ext4");
    default:
        return QStringLiteral("0x%1").arg(qulonglong(status.f_type), 0, 16);
    }
}

// The time from begin() to the first file put in place under its name on the file system of
// a folder: the first creation that fanotify reports there (a mark on the whole file system,
// as root), folders left out. An unnamed file is seen as it is linked into place, so an export
// and the floor are seen at the same point of their first file. Nothing else may write there
// meanwhile.
class FirstFileWatch
{
public:
    // FAN_CREATE needs a group that reports file handles, which FAN_REPORT_DFID_NAME asks for.
    // Folders stay out because the mark lacks FAN_ONDIR. Events queue from this point on, not from
    // begin(), so nothing may create a file between the two.
    explicit FirstFileWatch(const QString &folder)
        : events(::fanotify_init(FAN_CLASS_NOTIF | FAN_REPORT_DFID_NAME | FAN_CLOEXEC,
                                 O_RDONLY | O_CLOEXEC))
    {
        if (!events
            || ::fanotify_mark(events.get(), FAN_MARK_ADD | FAN_MARK_FILESYSTEM, FAN_CREATE,
                               AT_FDCWD, QFile::encodeName(folder).constData())
                != 0) {
            fail(QStringLiteral("cannot watch %1 for new files (fanotify, as root): %2")
                     .arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
        }
    }
    // Destroying a std::thread that is still joinable terminates the process, so leaving the scope
    // joins the watcher too. After an earlier finish() there is nothing left to join.
    ~FirstFileWatch() { finish(); }

    // To be called once per object. The events are not read from the descriptor and stop is not
    // set back, so a second watch would either see the old event at once or end without looking.
    void begin()
    {
        started = Clock::now();
        watcher = std::thread([this] {
            pollfd ready{events.get(), POLLIN, 0};
            while (!stop.load()) {
                // An event wakes the poll at once, so the 10 ms do not blur the time seen. They
                // only bound how long finish() waits for the thread to notice stop.
                if (::poll(&ready, 1, 10) > 0) {
                    seen = Clock::now();
                    return;
                }
            }
        });
    }
    // Seconds from begin() to the first file, or NaN when none was seen.
    double finish()
    {
        // The join also makes it correct to read seen below without a lock, since the watcher has
        // ended by then.
        if (watcher.joinable()) {
            stop = true;
            watcher.join();
        }
        // A default time_point is the mark for "no file seen", as the watcher sets seen only when
        // an event arrives.
        if (seen == Clock::time_point())
            return std::nan("");
        return std::chrono::duration<double>(seen - started).count();
    }

private:
    // Declared before the thread and closed after it, once the destructor has joined the watcher
    // that polls this descriptor.
    const FileDescriptor events;
    Clock::time_point started;
    Clock::time_point seen;
    // Atomic because finish() sets it while the watcher reads it. The time points need no such
    // care: started is set before the thread exists, and seen is read after the join.
    std::atomic<bool> stop{false};
    std::thread watcher;
};

// What work returns, the trace lines it prints on standard output (a group drag names its
// subgroups) kept out of the table there.
template<typename Work>
auto withoutStandardOutput(Work work)
{
    // Text still buffered belongs to the real output and has to leave before the descriptor is
    // switched. The flush after work() does the reverse: without it, the trace lines would stay in
    // the buffer and come out once the output is restored.
    std::fflush(stdout);
    const FileDescriptor kept(::dup(STDOUT_FILENO));
    const FileDescriptor null(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    ::dup2(null.get(), STDOUT_FILENO);
    // The result is held while the output is put back, so work has to return a value.
    auto result = work();
    std::fflush(stdout);
    ::dup2(kept.get(), STDOUT_FILENO);
    return result;
}

struct Run
{
    double seconds = 0;
    // Seconds, like the time above. It stays 0 for a run without a watch, and is NaN when a watch
    // saw no file.
    double firstFile = 0;
};

// Runs program with arguments, its output discarded; the time and the first file below watched.
Run spawn(const QByteArray &program, const QList<QByteArray> &arguments, FirstFileWatch *watch)
{
    // The pointers lead into program and arguments, which outlive the call. posix_spawn() takes
    // them as non-const but does not change the strings, hence the casts. The list has to end with
    // a null pointer.
    std::vector<char *> argv{const_cast<char *>(program.constData())};
    for (const QByteArray &argument : arguments)
        argv.push_back(const_cast<char *>(argument.constData()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Run run;
    pid_t child = 0;
    if (watch)
        watch->begin();
    const Clock::time_point begin = Clock::now();
    if (posix_spawn(&child, program.constData(), &actions, nullptr, argv.data(), environ) != 0)
        fail(QStringLiteral("could not start %1").arg(QString::fromLocal8Bit(program)));
    int status = 0;
    // A child ended by a signal counts as failed too, since WIFEXITED is false for it.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(QStringLiteral("%1 failed").arg(QString::fromLocal8Bit(program)));
    // Read before the watch is finished, so that joining its thread, which can take up to 10 ms,
    // is not counted as the program's time.
    run.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    posix_spawn_file_actions_destroy(&actions);
    if (watch)
        run.firstFile = watch->finish();
    return run;
}

// A new empty folder under work, with the disk's earlier writes settled.
QString emptyFolder(const QString &work)
{
    // Counts across all cells of the process, so that no two runs share a folder name, whichever
    // side they belong to.
    static int number = 0;
    const QString folder = work + QStringLiteral("/out-%1").arg(++number);
    if (!QDir().mkpath(folder))
        fail(QStringLiteral("could not create %1").arg(folder));
    ::sync();
    return folder;
}

// The counted runs of one side. Both lists grow together, one entry for each run.
struct Series
{
    QList<double> times;
    QList<double> firstFiles;

    void add(const Run &run)
    {
        times.append(run.seconds);
        firstFiles.append(run.firstFile);
    }
    // The qualifier is needed: inside the class, a plain median would name this member and not the
    // function that takes a list.
    double median() const { return ::median(times); }
    QString range() const
    {
        // Needs at least one run: on an empty list both iterators would be the end and could not
        // be dereferenced.
        const auto [low, high] = std::minmax_element(times.cbegin(), times.cend());
        return QStringLiteral("%1–%2").arg(*low, 0, 'f', 3).arg(*high, 0, 'f', 3);
    }
    QString firstFile() const
    {
        return QStringLiteral("%1 ms").arg(::median(firstFiles) * 1000, 0, 'f', 1);
    }
};

// One shape at one size on the file system of work.
class Cell
{
public:
    // The steps depend on each other: the export needs the store, the reference is read from the
    // export before that folder is removed, and the payload comes from the store's index. None of
    // this falls into a measured time.
    Cell(Shape shape, int designs, const QString &work, const QList<int> &threadCounts)
        : shape(shape)
        , designs(designs)
        , work(work)
        , threadCounts(threadCounts)
    {
        progress(QStringLiteral("5 floor: %1, %2 designs: writing the store")
                     .arg(QLatin1String(shapeTitle(shape)), number(designs)));
        storeFolder = work + QStringLiteral("/store");
        writeStore(shape, designs, storeFolder);
        const QString first = emptyFolder(work);
        spawn(VelkExport, exportArguments(first), nullptr);
        reference = RawFloor::read(first);
        QDir(first).removeRecursively();
        // Stops before any timing when the export lost a design, or when the shape could not make
        // exactly the number asked for.
        if (reference.fileCount() != designs)
            fail(QStringLiteral("velk-export made %1 files of %2 designs")
                     .arg(reference.fileCount())
                     .arg(designs));

        // Needed only to make the payload, which the cell then owns and drops again in each run.
        // Dragging every top-level item selects the same designs as --all does for the command.
        VELKView view;
        view.loadIndex(storeFolder + QStringLiteral("/designs.idx"));
        QList<QTreeWidgetItem *> groups;
        for (int g = 0; g < view.topLevelItemCount(); ++g)
            groups.append(view.topLevelItem(g));
        payload.reset(withoutStandardOutput([&] { return view.mimeData(groups); }));
        if (!payload || !payload->hasFormat(DragPayload::mimeType))
            fail(QStringLiteral("the drag of every group carries no payload"));
        model = std::make_unique<DirModel>(storeFolder + QStringLiteral("/designs.bin"));
    }
    // The store has the same path in every cell, so only one cell at a time may use a work folder.
    // The callers' loops end one before they make the next.
    ~Cell() { QDir(storeFolder).removeRecursively(); }

    // Needs at least one run and one thread count. The sides take turns within a round, so that a
    // slow spell of the disk falls on all of them and not on one side's series. With 3 runs there
    // are four rounds, of which three count.
    QStringList measure(int runs)
    {
        progress(QStringLiteral("5 floor: %1, %2 designs on %3: %4 rounds")
                     .arg(QLatin1String(shapeTitle(shape)), number(designs), fileSystemName(work))
                     .arg(runs));
        Series command, drop;
        std::vector<Series> floors(size_t(threadCounts.size()));
        for (int round = -1; round < runs; ++round) {
            const bool checking = round < 0;
            const Run commandRun = runCommand(checking);
            const Run dropRun = runDrop(checking);
            std::vector<Run> floorRuns;
            for (int threads : threadCounts)
                floorRuns.push_back(runFloor(threads, checking));
            if (checking)
                continue;
            command.add(commandRun);
            drop.add(dropRun);
            for (size_t i = 0; i < floors.size(); ++i)
                floors[i].add(floorRuns[i]);
        }
        // The floor is the thread count with the lowest median. The comparison is strict, so a tie
        // keeps the count that comes earlier in the list.
        size_t best = 0;
        for (size_t i = 1; i < floors.size(); ++i) {
            if (floors[i].median() < floors[best].median())
                best = i;
        }
        // Measured in runs of their own after the timed rounds, because the programs then run
        // under GNU time.
        const auto [commandPeak, floorPeak] = peakBytes(threadCounts[qsizetype(best)]);
        const double bestFloor = floors[best].median();
        auto megabytes = [](qint64 bytes) {
            return QStringLiteral("%1").arg(double(bytes) / 1e6, 0, 'f', 0);
        };
        QStringList floorCurve;
        for (size_t i = 0; i < floors.size(); ++i)
            floorCurve.append(QStringLiteral("%1: %2")
                                  .arg(threadCounts[qsizetype(i)])
                                  .arg(floors[i].median(), 0, 'f', 3));
        // Ratios above 1 mean slower than the floor: a median of 0.300 s against a best floor of
        // 0.200 s shows as 1.50. The third ratio uses floors[0], which is the one-thread floor
        // only because the caller's list starts with 1.
        const QString row = markdownRow(
            {QStringLiteral("%1, %2").arg(QLatin1String(shapeTitle(shape)), number(designs)),
             fileSystemName(work),
             QStringLiteral("%1 (%2)").arg(command.median(), 0, 'f', 3).arg(command.range()),
             QStringLiteral("%1 (%2)").arg(drop.median(), 0, 'f', 3).arg(drop.range()),
             QStringLiteral("%1 (%2) [%3]")
                 .arg(bestFloor, 0, 'f', 3)
                 .arg(floors[best].range())
                 .arg(threadCounts[qsizetype(best)]),
             QString::number(command.median() / bestFloor, 'f', 2),
             QString::number(drop.median() / bestFloor, 'f', 2),
             QString::number(command.median() / floors[0].median(), 'f', 2), command.firstFile(),
             drop.firstFile(), floors[best].firstFile(),
             QStringLiteral("%1 / %2").arg(megabytes(commandPeak), megabytes(floorPeak)),
             floorCurve.join(QStringLiteral(", "))});
        return {row};
    }

    // The drop's export job with at most each of writerCounts writers, taking turns: a line of
    // the median time of each.
    QString writerCurve(const QList<int> &writerCounts, int runs)
    {
        progress(QStringLiteral("6 writers: %1, %2 designs on %3: %4 rounds")
                     .arg(QLatin1String(shapeTitle(shape)), number(designs), fileSystemName(work))
                     .arg(runs));
        // Taken out of the MIME data once, so that the jobs start from the plain bytes and the
        // times leave out the folder model that runDrop() goes through.
        const QByteArray bytes = payload->data(DragPayload::mimeType);
        QList<QList<double>> times(writerCounts.size());
        // Each round goes through all the writer counts before the next begins, and the round at
        // -1 only checks the trees. times[i] belongs to writerCounts[i], which keeps the columns
        // in the order of the caller's header.
        for (int round = -1; round < runs; ++round) {
            for (qsizetype i = 0; i < writerCounts.size(); ++i) {
                const QString folder = emptyFolder(work);
                settleHeap();
                ExportJob job(storeFolder + QStringLiteral("/designs.bin"), folder, bytes);
                job.setMaxWriters(writerCounts[i]);
                bool exported = false;
                const double time = seconds([&] { exported = job.run(); });
                if (!exported)
                    fail(QStringLiteral("the export with %1 writers failed").arg(writerCounts[i]));
                if (round < 0)
                    check(folder, "the export job's");
                else
                    times[i].append(time);
                QDir(folder).removeRecursively();
            }
        }
        QStringList cells{QStringLiteral("%1, %2").arg(QLatin1String(shapeTitle(shape)),
                                                       number(designs)),
                          fileSystemName(work)};
        for (const QList<double> &each : times)
            cells.append(QString::number(median(each), 'f', 3));
        return markdownRow(cells);
    }

private:
    // velk-export's arguments for an export of every group into to.
    QList<QByteArray> exportArguments(const QString &to) const
    {
        // Without the program's name, which spawn() puts in front itself. --quiet and --all are
        // the same in each use, so the reference, the timed runs and the peak runs export alike.
        return {"--quiet", "--store", QFile::encodeName(storeFolder),
                "export",  "--to",    QFile::encodeName(to),
                "--all"};
    }

    void check(const QString &folder, const char *side) const
    {
        // Reads the whole tree back, so the callers do it outside the timed part and before they
        // remove the folder.
        if (RawFloor::read(folder) != reference)
            fail(QStringLiteral("%1 tree in %2 differs from velk-export's first")
                     .arg(QLatin1String(side), folder));
    }

    Run runCommand(bool checking)
    {
        const QString folder = emptyFolder(work);
        // Made after the run's folder, and given work because the mark covers the whole file
        // system that holds it. spawn() begins and finishes the watch, close around the child's
        // life.
        FirstFileWatch watch(work);
        const Run run = spawn(VelkExport, exportArguments(folder), &watch);
        if (checking)
            check(folder, "velk-export's");
        QDir(folder).removeRecursively();
        return run;
    }

    Run runDrop(bool checking)
    {
        const QString folder = emptyFolder(work);
        // Looked up before the clock starts, so that the time is that of the drop alone.
        const QModelIndex index = model->index(folder);
        if (!index.isValid())
            fail(QStringLiteral("the folder model has no index for %1").arg(folder));
        settleHeap();
        FirstFileWatch watch(work);
        Run run;
        watch.begin();
        bool exported = false;
        // Row and column -1 are Qt's way of saying that the drop is on the index itself and not
        // between its children. The drop runs in this process, so its time holds no program start,
        // unlike that of velk-export.
        run.seconds = seconds(
            [&] { exported = model->dropMimeData(payload.get(), Qt::CopyAction, -1, -1, index); });
        run.firstFile = watch.finish();
        if (!exported)
            fail(QStringLiteral("the drop failed: %1").arg(model->lastDropFailures().join(", ")));
        if (checking)
            check(folder, "the drop's");
        QDir(folder).removeRecursively();
        return run;
    }

    Run runFloor(int threads, bool checking)
    {
        const QString folder = emptyFolder(work);
        // Opened ahead of the timing. writeInto() gets only the descriptor, which stays open until
        // the end of this method.
        const FileDescriptor drop(
            ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!drop)
            fail(QStringLiteral("could not open %1").arg(folder));
        FirstFileWatch watch(work);
        Run run;
        watch.begin();
        run.seconds = seconds([&] { reference.writeInto(drop.get(), threads); });
        run.firstFile = watch.finish();
        if (checking)
            check(folder, "the raw floor's");
        QDir(folder).removeRecursively();
        return run;
    }

    // The peak memory of velk-export, and of velk-rawfloor reading the export's tree, removing
    // it and writing it again, so that one tree at a time is on the file system.
    std::pair<qint64, qint64> peakBytes(int threads)
    {
        // The second folder is made after the first program has ended, so its sync also settles
        // what that export wrote.
        const QString exported = emptyFolder(work);
        const qint64 command = peakOf(VelkExport, exportArguments(exported));
        const QString again = emptyFolder(work);
        const qint64 floor = peakOf(QByteArrayLiteral(VELK_RAWFLOOR_PROGRAM),
                                    {"--consume", "--threads", QByteArray::number(threads),
                                     "--runs", "1", QFile::encodeName(exported),
                                     QFile::encodeName(again)});
        QDir(again).removeRecursively();
        QDir(exported).removeRecursively();
        return {command, floor};
    }

    // The peak resident memory of program, through GNU time: a child started from this process
    // directly would count this process's peak as its own, since the kernel carries the peak
    // over an exec and a spawned child begins in this process's memory.
    qint64 peakOf(const QByteArray &program, const QList<QByteArray> &arguments) const
    {
        // GNU time writes to standard error unless told otherwise, and spawn() discards that, so
        // the figure goes through a file. %M gives kilobytes: 51200 becomes 52,428,800 bytes,
        // shown as 52 in the table's megabytes of a million bytes.
        const QByteArray report = QFile::encodeName(work + QStringLiteral("/peak"));
        spawn(QByteArrayLiteral("/usr/bin/time"),
              QList<QByteArray>{"-f", "%M", "-o", report, program} + arguments, nullptr);
        QFile file(QFile::decodeName(report));
        if (!file.open(QIODevice::ReadOnly))
            fail(QStringLiteral("/usr/bin/time left no figure"));
        const qint64 kilobytes = file.readAll().trimmed().toLongLong();
        file.remove();
        return kilobytes * 1024;
    }

    const Shape shape;
    const int designs;
    const QString work;
    const QList<int> threadCounts;
    // Set in the constructor's body and removed with everything in it by the destructor. The
    // payload and the model are used only while it exists.
    QString storeFolder;
    RawFloor reference;
    std::unique_ptr<QMimeData> payload;
    std::unique_ptr<DirModel> model;
};

} // namespace

void writeFloorStore(const QString &shape, qint64 designs, const QString &folder)
{
    // The accepted names are the table's titles with hyphens for spaces, so "many small folders"
    // is asked for as many-small-folders. The number of designs is narrowed to int and has to fit
    // one.
    for (Shape known : {Shape::Typical, Shape::OneFolder, Shape::ManySmall}) {
        if (shape
            == QString::fromLatin1(shapeTitle(known)).replace(QLatin1Char(' '), QLatin1Char('-'))) {
            writeStore(known, int(designs), folder);
            return;
        }
    }
    fail(QStringLiteral("unknown shape %1 (typical, one-folder, many-small-folders)").arg(shape));
}

QStringList measureWriterCurve(const QList<qint64> &sizes, const QString &workFolder, int runs)
{
    const QList<int> writerCounts{1, 2, 3, 4, 6, 8, 12, QThread::idealThreadCount()};
    QStringList header{QStringLiteral("Store, designs"), QStringLiteral("File system")};
    QStringList rule{QStringLiteral("---"), QStringLiteral("---")};
    for (int writers : writerCounts) {
        header.append(QStringLiteral("%1 writers, s").arg(writers));
        rule.append(QStringLiteral("---:"));
    }
    QStringList lines{markdownRow(header), markdownRow(rule)};
    for (qint64 designs : sizes) {
        for (Shape shape : {Shape::Typical, Shape::OneFolder, Shape::ManySmall}) {
            // The list of one thread count only fills the constructor's parameter: writerCurve()
            // does not run the floor.
            Cell cell(shape, int(designs), workFolder, {1});
            lines.append(cell.writerCurve(writerCounts, runs));
        }
    }
    return lines;
}

QStringList measureAgainstRawFloor(const QList<qint64> &sizes, const QString &workFolder, int runs)
{
    const int cores = QThread::idealThreadCount();
    QList<int> threadCounts;
    // Counts beyond the processors are left out and the processors' own count is added once: 6
    // give 1, 2, 4, 6, and 8 give 1, 2, 4, 8. The 1 stays first, as the ratio to the one-thread
    // floor needs.
    for (int threads : {1, 2, 4, 8, cores}) {
        if (threads <= cores && !threadCounts.contains(threads))
            threadCounts.append(threads);
    }
    QStringList lines{markdownRow(
                          {"Store, designs", "File system", "velk-export --all, s (min–max)",
                           "Drop, s (min–max)", "Best raw floor, s (min–max) [threads]",
                           "velk-export / floor", "Drop / floor", "velk-export / 1-thread floor",
                           "First file, velk-export", "First file, drop", "First file, floor",
                           "Peak MB, velk-export / floor", "Floor by threads, s"}),
                      markdownRow({"---", "---", "---:", "---:", "---:", "---:", "---:", "---:",
                                   "---:", "---:", "---:", "---:", "---"})};
    for (qint64 designs : sizes) {
        for (Shape shape : {Shape::Typical, Shape::OneFolder, Shape::ManySmall}) {
            Cell cell(shape, int(designs), workFolder, threadCounts);
            // From a million designs on, at most 3 rounds count, with the checking round still on
            // top of them. A smaller number asked for is kept.
            lines.append(cell.measure(designs >= 1000000 ? std::min(runs, 3) : runs));
        }
    }
    return lines;
}
