// Exports at the process's limits: few open files left, and no thread to be had. The export
// never aborts, takes as many writers as the descriptors left serve, fails designs with the
// reason only where not even one writer can write, and takes threads again once there are
// threads to be had. The limited exports run in other processes: velk-export itself, or this
// test program started with VELK_EXPORTLIMITS_CHILD naming what to do.

#include "archiveexportjob.h"
#include "exportfixture.h"
#include "exportjob.h"
#include "storesnapshot.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <set>

#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace exportfixture;

namespace {

constexpr char ChildScenario[] = "VELK_EXPORTLIMITS_CHILD";
constexpr char ChildFolder[] = "VELK_EXPORTLIMITS_FOLDER";
constexpr char ChildDescriptorsLeft[] = "VELK_EXPORTLIMITS_LEFT";
// What the child prints before its result, after Qt Test's own lines.
constexpr char ChildResult[] = "result:\n";
constexpr int StoreDesigns = 10000;
constexpr int PayloadDesigns = 2000;
constexpr uid_t Nobody = 65534;

const QString TooManyOpenFiles = qt_error_string(EMFILE);

QList<ComponentRecord> recordsOf(int seed)
{
    return cyclingRecords(seed, 1 + seed % 7, 20);
}

// The numbers of this process's open descriptors: the one that the listing was read by is
// closed by the time its link is read.
std::set<int> openDescriptors()
{
    std::set<int> open;
    for (const QString &name : namesIn(QStringLiteral("/proc/self/fd"))) {
        if (!QFile::symLinkTarget(QStringLiteral("/proc/self/fd/") + name).isEmpty())
            open.insert(name.toInt());
    }
    return open;
}

int threadCount()
{
    return int(namesIn(QStringLiteral("/proc/self/task")).size());
}

// In the child: the job's payload dropped into folder/drop with the soft limit of open files
// set so that, once the job has opened the drop folder and the data file, exactly left
// descriptors are free for writing. Prints the result.
void dropWithDescriptorsLeft(const QString &folder, int left)
{
    QFile payloadFile(folder + QStringLiteral("/payload"));
    if (!payloadFile.open(QIODevice::ReadOnly))
        qFatal("no payload");
    // As the window and velk-export do: a data file that cannot be opened is no changed store.
    const QString dataPath = folder + QStringLiteral("/designs.bin");
    ExportJob job(ExportRequest(StoreSnapshot(folder + QStringLiteral("/designs.idx"), {}, dataPath,
                                              StoreSnapshot::File::at(dataPath)),
                                payloadFile.readAll(), folder + QStringLiteral("/drop")));
    payloadFile.close();
    job.setThreadThresholds(0, 1);

    const std::set<int> open = openDescriptors();
    int free = 0;
    int limit = 0;
    while (free < 2 + left)
        free += open.count(limit++) == 0 ? 1 : 0;
    struct rlimit lowered;
    if (::getrlimit(RLIMIT_NOFILE, &lowered) != 0)
        qFatal("getrlimit");
    lowered.rlim_cur = rlim_t(limit);
    if (::setrlimit(RLIMIT_NOFILE, &lowered) != 0)
        qFatal("setrlimit");

    const bool exported = job.run();
    std::printf("%s", ChildResult);
    std::printf("exported=%d done=%d\n", exported, job.designsExported());
    for (const ExportFailure &failure : job.failures())
        std::printf("failed %s: %s\n", qPrintable(failure.name), qPrintable(failure.reason));
}

// In the child, as the user nobody where it runs as root (root has no limit of processes):
// exports into folder with the limit of processes at 0, where no thread can be had, and one
// into an archive there, then one with the limit as it was. Prints whether each export wrote
// everything and how many threads the process had before the first and after the last.
void exportsWithoutThreadsThenWith(const QString &folder)
{
    if (::geteuid() == 0
        && (::setgroups(0, nullptr) != 0 || ::setresgid(Nobody, Nobody, Nobody) != 0
            || ::setresuid(Nobody, Nobody, Nobody) != 0)) {
        qFatal("cannot become the user nobody");
    }
    // Every export takes 64 writers: more than enough exports to use up a pool of 1024
    // threads, had it counted every thread that it could not start.
    constexpr int Writers = 64;
    constexpr int ExportsWithout = 20;
    StoreWriter store;
    DragPayload payload;
    for (int i = 0; i < Writers; ++i) {
        const QList<ComponentRecord> records = recordsOf(i);
        payload.writeDesign(QStringLiteral("D%1").arg(i), qint32(records.size()),
                            store.addDesign("G", "S", "D", records));
    }
    if (!writeFile(folder + QStringLiteral("/designs.bin"), store.dataBytes()))
        qFatal("cannot write the store");
    const auto exportOnce = [&](int number) {
        const QString drop = folder + QStringLiteral("/drop%1").arg(number);
        QDir().mkdir(drop);
        ExportJob job(folder + QStringLiteral("/designs.bin"), drop, payloadBytes(payload));
        job.setThreadThresholds(0, 1);
        job.setMaxWriters(Writers);
        return job.run() && job.designsExported() == Writers;
    };

    const int threadsBefore = threadCount();
    struct rlimit processes;
    if (::getrlimit(RLIMIT_NPROC, &processes) != 0)
        qFatal("getrlimit");
    struct rlimit none = processes;
    none.rlim_cur = 0;
    if (::setrlimit(RLIMIT_NPROC, &none) != 0)
        qFatal("setrlimit");
    int exportedWithout = 0;
    for (int i = 0; i < ExportsWithout; ++i)
        exportedWithout += exportOnce(i) ? 1 : 0;
    ArchiveExportJob archive(ExportRequest(folder + QStringLiteral("/designs.bin"),
                                           payloadBytes(payload),
                                           folder + QStringLiteral("/without.tar")));
    const bool archivedWithout = archive.run() && archive.designsExported() == Writers;
    const int threadsWithout = threadCount();
    if (::setrlimit(RLIMIT_NPROC, &processes) != 0)
        qFatal("setrlimit");
    const bool exportedWith = exportOnce(ExportsWithout);
    std::printf("%s", ChildResult);
    std::printf("without=%d of %d, archive %d, threads %d then %d; with=%d, threads %d\n",
                exportedWithout, ExportsWithout, int(archivedWithout), threadsBefore,
                threadsWithout, int(exportedWith), threadCount());
}

struct ChildRun
{
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    QByteArray out; // what the child printed as its result
};

ChildRun runChild(const QString &scenario, const QString &folder, int left = 0)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ChildScenario), scenario);
    environment.insert(QString::fromLatin1(ChildFolder), folder);
    environment.insert(QString::fromLatin1(ChildDescriptorsLeft), QString::number(left));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    if (!child.waitForFinished(120 * 1000))
        child.kill();
    child.waitForFinished();
    const QByteArray out = child.readAllStandardOutput();
    const qsizetype result = out.indexOf(ChildResult);
    return {child.exitStatus(), child.exitCode(),
            result < 0 ? out : out.mid(result + qsizetype(sizeof ChildResult) - 1)};
}

struct CommandRun
{
    int status = -1; // -1 for a crash
    QByteArray err;
};

// velk-export with arguments, its limit of open files at limit.
CommandRun velkExportAtLimit(int limit, const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("prlimit"),
                  QStringList{QStringLiteral("--nofile=%1").arg(limit), QStringLiteral("--"),
                              QStringLiteral(VELK_EXPORT)}
                      + arguments);
    if (!process.waitForFinished(120 * 1000))
        process.kill();
    process.waitForFinished();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardError()};
}

} // namespace

class TestExportLimits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void velkExportAtALowOpenFileLimit_data();
    void velkExportAtALowOpenFileLimit();
    void descriptorsLeftForWriting_data();
    void descriptorsLeftForWriting();
    void threadsAgainAfterExportsWithout();

private:
    // designs.idx, designs.bin, payload; made once this process is known not to be a child,
    // which ends without destructors
    std::unique_ptr<QTemporaryDir> store;
    QStringList storeTree; // what velk-export --all writes without a limit
    QStringList payloadTree;
    std::unique_ptr<QTemporaryDir> work;
};

void TestExportLimits::initTestCase()
{
    const QString scenario = qEnvironmentVariable(ChildScenario);
    if (!scenario.isEmpty()) {
        const QString folder = qEnvironmentVariable(ChildFolder);
        if (scenario == QLatin1String("descriptors"))
            dropWithDescriptorsLeft(folder, qEnvironmentVariableIntValue(ChildDescriptorsLeft));
        else
            exportsWithoutThreadsThenWith(folder);
        std::fflush(stdout);
        std::_Exit(0);
    }

    store = std::make_unique<QTemporaryDir>();
    QVERIFY(store->isValid());
    StoreWriter writer;
    DragPayload payload;
    for (int i = 0; i < StoreDesigns; ++i) {
        const QList<ComponentRecord> records = recordsOf(i);
        const qint64 offset = writer.addDesign("G" + QByteArray::number(i / 1000),
                                               "S" + QByteArray::number(i / 100),
                                               "D" + QByteArray::number(i), records);
        if (i < PayloadDesigns)
            payload.writeDesign(QStringLiteral("D%1").arg(i), qint32(records.size()), offset);
    }
    QVERIFY(writer.writeTo(store->path()));
    QVERIFY(writeFile(store->filePath(QStringLiteral("payload")), payloadBytes(payload)));

    QTemporaryDir all;
    QCOMPARE(velkExportAtLimit(1024,
                               {"--store", store->path(), "export", "--to", all.path(), "--all",
                                "--quiet"})
                 .status,
             0);
    storeTree = linkAwareTreeOf(all.path());
    QCOMPARE(fileCount(storeTree), StoreDesigns);

    QTemporaryDir drop;
    ExportJob job(store->filePath(QStringLiteral("designs.bin")), drop.path(),
                  payloadBytes(payload));
    QVERIFY(job.run());
    payloadTree = linkAwareTreeOf(drop.path());
    QCOMPARE(fileCount(payloadTree), PayloadDesigns);
}

void TestExportLimits::init()
{
    work = std::make_unique<QTemporaryDir>();
    QVERIFY(work->isValid());
}

void TestExportLimits::velkExportAtALowOpenFileLimit_data()
{
    QTest::addColumn<int>("limit");
    for (int limit : {16, 20, 24, 30, 32, 64})
        QTest::addRow("ulimit -n %d", limit) << limit;
}

// velk-export of 10,000 designs where the process may open only a few files: it writes all
// of them, on fewer writers, and says nothing.
void TestExportLimits::velkExportAtALowOpenFileLimit()
{
    QFETCH(int, limit);
    const CommandRun run = velkExportAtLimit(limit,
                                             {"--store", store->path(), "export", "--to",
                                              work->path(), "--all", "--quiet"});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.err.isEmpty(), run.err.left(400).constData());
    QCOMPARE(linkAwareTreeOf(work->path()), storeTree);
}

void TestExportLimits::descriptorsLeftForWriting_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<bool>("written");
    QTest::newRow("none for the data file") << -1 << false;
    QTest::newRow("none") << 0 << false;
    QTest::newRow("one: a folder, no file in it") << 1 << false;
    QTest::newRow("two: one writer") << 2 << true;
    QTest::newRow("three") << 3 << true;
    QTest::newRow("five") << 5 << true;
    QTest::newRow("seventeen: five writers") << 17 << true;
}

// The job's drop of 2000 designs on its writer threads, with only left descriptors free once
// it has opened the drop folder and the data file: never an abort; every design is written
// where one writer can write, and where not even one can, every design fails with the reason.
void TestExportLimits::descriptorsLeftForWriting()
{
    QFETCH(int, left);
    QFETCH(bool, written);
    for (const char *name : {"designs.bin", "payload"})
        QVERIFY(
            QFile::copy(store->filePath(QLatin1String(name)), work->filePath(QLatin1String(name))));
    const QString drop = work->filePath(QStringLiteral("drop"));
    QVERIFY(QDir().mkdir(drop));

    const ChildRun child = runChild(QStringLiteral("descriptors"), work->path(), left);
    QCOMPARE(child.exitStatus, QProcess::NormalExit);
    QCOMPARE(child.exitCode, 0);
    const QList<QByteArray> lines = child.out.split('\n');
    if (written) {
        QCOMPARE(child.out, QByteArray("exported=1 done=2000\n"));
        QCOMPARE(linkAwareTreeOf(drop), payloadTree);
    } else {
        QVERIFY2(lines.first() == "exported=0 done=0", child.out.left(400).constData());
        QCOMPARE(lines.size(), PayloadDesigns + 2);
        for (int i = 0; i < PayloadDesigns; ++i) {
            const QString line = QString::fromUtf8(lines[i + 1]);
            QVERIFY2(line.startsWith(QStringLiteral("failed D%1: ").arg(i))
                         && line.endsWith(TooManyOpenFiles),
                     qPrintable(line));
        }
        QCOMPARE(namesIn(drop), QStringList());
    }
}

// After many exports made while the system had no thread to give, each written whole on the
// calling thread, an archive among them, the next export with threads to be had takes them
// again.
void TestExportLimits::threadsAgainAfterExportsWithout()
{
    if (::geteuid() == 0)
        QCOMPARE(::chown(QFile::encodeName(work->path()).constData(), Nobody, Nobody), 0);
    const ChildRun child = runChild(QStringLiteral("threads"), work->path());
    QCOMPARE(child.exitStatus, QProcess::NormalExit);
    QCOMPARE(child.exitCode, 0);
    int exportedWithout = 0, exportsWithout = 0, archived = 0, before = 0, without = 0, with = 0,
        after = 0;
    QCOMPARE(std::sscanf(child.out.constData(),
                         "without=%d of %d, archive %d, threads %d then %d; with=%d, threads %d",
                         &exportedWithout, &exportsWithout, &archived, &before, &without, &with,
                         &after),
             7);
    QCOMPARE(exportedWithout, exportsWithout);
    QCOMPARE(archived, 1);
    QCOMPARE(without, before); // the limit held: no export had a thread
    QCOMPARE(with, 1);
    QVERIFY2(after > before, child.out.constData());
}

QTEST_GUILESS_MAIN(TestExportLimits)
#include "tst_exportlimits.moc"
