// Drops by several processes into one folder: two at once lose nothing, and one killed in the
// middle leaves nothing that stands in the way of the next. The other processes are this test
// program itself, started with VELK_EXPORTPROCESSES_JOB naming the job's folder.

#include "exportfixture.h"
#include "exportjob.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <cstdlib>

#include <signal.h>
#include <time.h>

using namespace exportfixture;

namespace {

constexpr char ChildJob[] = "VELK_EXPORTPROCESSES_JOB";
// When set, the child waits until this many children are ready before it drops.
constexpr char ChildPeers[] = "VELK_EXPORTPROCESSES_PEERS";

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// In the child: the drop of job/payload into job/drop, reading job/designs.bin. Prints the
// result and when the drop ran, on the machine's monotonic clock.
[[noreturn]] void runChildDrop(const QString &job)
{
    QFile payloadFile(job + QStringLiteral("/payload"));
    payloadFile.open(QIODevice::ReadOnly);
    const QByteArray payload = payloadFile.readAll();

    const int peers = qEnvironmentVariableIntValue(ChildPeers);
    if (peers > 0) {
        writeFile(job + QStringLiteral("/ready.%1").arg(QCoreApplication::applicationPid()), {});
        const QDeadlineTimer deadline(30000);
        while (QDir(job).entryList({QStringLiteral("ready.*")}).size() < peers
               && !deadline.hasExpired())
            QThread::msleep(1);
    }

    ExportJob drop(job + QStringLiteral("/designs.bin"), job + QStringLiteral("/drop"), payload);
    const qint64 start = monotonicNs();
    const bool exported = drop.run();
    const qint64 end = monotonicNs();
    std::printf("exported=%d failures=%lld planned=%d done=%d start=%lld end=%lld\n", exported,
                qlonglong(drop.failures().size()), drop.designsPlanned(), drop.designsExported(),
                qlonglong(start), qlonglong(end));
    for (const ExportFailure &failure : drop.failures())
        std::printf("failed %s: %s\n", qPrintable(failure.name), qPrintable(failure.reason));
    std::fflush(stdout);
    std::_Exit(0);
}

qint64 valueIn(const QByteArray &output, const QByteArray &key)
{
    const qsizetype at = output.indexOf(key + '=');
    if (at < 0)
        return -1;
    const qsizetype from = at + key.size() + 1;
    qsizetype to = from;
    while (to < output.size() && output[to] >= '0' && output[to] <= '9')
        ++to;
    return output.mid(from, to - from).toLongLong();
}

} // namespace

class TestExportProcesses : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void twoProcessesDropTheSameSelection();
    void killedDropLeavesNothingInTheWay();

private:
    // folders times perFolder designs, design d of folder f of contents (f + d) % designs.
    void writePayload(int folders, int perFolder, const std::vector<StoredDesign> &designs,
                      const QList<QByteArray> &mlt);
    QProcess *startChild(int peers);

    std::unique_ptr<QTemporaryDir> job; // designs.bin, payload, drop/
    QString dropFolder;
    QStringList fullTree; // of the payload dropped into an empty folder
};

void TestExportProcesses::initTestCase()
{
    if (qEnvironmentVariableIsSet(ChildJob))
        runChildDrop(qEnvironmentVariable(ChildJob));
}

void TestExportProcesses::init()
{
    job = std::make_unique<QTemporaryDir>();
    QVERIFY(job->isValid());
    dropFolder = job->filePath(QStringLiteral("drop"));
    QVERIFY(QDir().mkdir(dropFolder));
}

void TestExportProcesses::writePayload(int folders, int perFolder,
                                       const std::vector<StoredDesign> &designs,
                                       const QList<QByteArray> &mlt)
{
    DragPayload payload;
    fullTree.clear();
    for (int f = 0; f < folders; ++f) {
        const QString folder = QStringLiteral("F%1").arg(f);
        payload.writeFolder(folder);
        fullTree.append(folder + QLatin1Char('/'));
        for (int d = 0; d < perFolder; ++d) {
            const int index = (f + d) % int(designs.size());
            payload.writeDesign(QStringLiteral("D%1").arg(d), designs[size_t(index)].recordCount,
                                designs[size_t(index)].offset);
            fullTree.append(
                QStringLiteral("%1/D%2.mlt = %3").arg(folder).arg(d).arg(sha1(mlt[index])));
        }
    }
    fullTree.sort();
    QVERIFY(writeFile(job->filePath(QStringLiteral("payload")), payloadBytes(payload)));
}

QProcess *TestExportProcesses::startChild(int peers)
{
    auto *child = new QProcess(this);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ChildJob), job->path());
    environment.insert(QString::fromLatin1(ChildPeers), QString::number(peers));
    child->setProcessEnvironment(environment);
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child->start(QCoreApplication::applicationFilePath(), QStringList());
    return child;
}

// Two processes drop the same 20000 designs into one folder at the same moment: each writes
// every design, so every file ends complete, and neither fails one for the other's part files.
void TestExportProcesses::twoProcessesDropTheSameSelection()
{
    StoreWriter store;
    std::vector<StoredDesign> designs;
    QList<QByteArray> mlt;
    for (int i = 0; i < 64; ++i) {
        const QList<ComponentRecord> records = cyclingRecords(i + 1, 1 + i % 5, 3 + i % 4);
        designs.push_back({store.addDesign("G", "S", "D", records), qint32(records.size())});
        mlt.append(mltOf(records, 1 + i % 5));
    }
    QVERIFY(writeFile(job->filePath(QStringLiteral("designs.bin")), store.dataBytes()));
    writePayload(20, 1000, designs, mlt);

    QProcess *children[2] = {startChild(2), startChild(2)};
    QByteArray outputs[2];
    for (int i = 0; i < 2; ++i) {
        QVERIFY(children[i]->waitForFinished(120 * 1000));
        QCOMPARE(children[i]->exitStatus(), QProcess::NormalExit);
        QCOMPARE(children[i]->exitCode(), 0);
        outputs[i] = children[i]->readAllStandardOutput();
        QVERIFY2(outputs[i].contains("\nexported=1 failures=0 planned=20000 done=20000 "),
                 outputs[i].constData());
    }
    // The drops overlapped: each began before the other ended.
    QVERIFY2(valueIn(outputs[0], "start") < valueIn(outputs[1], "end")
                 && valueIn(outputs[1], "start") < valueIn(outputs[0], "end"),
             (outputs[0] + outputs[1]).constData());
    QCOMPARE(linkAwareTreeOf(dropFolder), fullTree);
}

// A drop killed in the middle leaves complete files and no part file; the same drop into the
// same folder afterwards writes everything and leaves no part file either.
void TestExportProcesses::killedDropLeavesNothingInTheWay()
{
    // Designs of many records that make few entries, so that the drop lasts about a second.
    StoreWriter store;
    std::vector<StoredDesign> designs;
    QList<QByteArray> mlt;
    for (int i = 0; i < 8; ++i) {
        const QList<ComponentRecord> records = cyclingRecords(100 + i, 2 + i % 5, 100000);
        designs.push_back({store.addDesign("G", "S", "D", records), qint32(records.size())});
        mlt.append(mltOf(records, 2 + i % 5));
    }
    QVERIFY(writeFile(job->filePath(QStringLiteral("designs.bin")), store.dataBytes()));
    writePayload(40, 100, designs, mlt);

    QProcess *child = startChild(0);
    QVERIFY(child->waitForStarted());
    const auto filesWritten = [&] { return fileCount(linkAwareTreeOf(dropFolder)); };
    QElapsedTimer waited;
    waited.start();
    while (filesWritten() < 100 && child->state() == QProcess::Running && waited.elapsed() < 60000)
        QThread::msleep(1);
    QVERIFY2(child->state() == QProcess::Running, "the drop ended before it was killed");
    QVERIFY(::kill(pid_t(child->processId()), SIGKILL) == 0);
    QVERIFY(child->waitForFinished());
    QCOMPARE(child->exitStatus(), QProcess::CrashExit);

    const QStringList killed = linkAwareTreeOf(dropFolder);
    QCOMPARE(strayEntries(killed), QStringList());
    QVERIFY2(fileCount(killed) >= 100 && fileCount(killed) < 4000,
             qPrintable(QString::number(fileCount(killed))));
    for (const QString &line : killed)
        QVERIFY2(fullTree.contains(line), qPrintable(line));

    ExportJob again(job->filePath(QStringLiteral("designs.bin")), dropFolder, [&] {
        QFile payload(job->filePath(QStringLiteral("payload")));
        payload.open(QIODevice::ReadOnly);
        return payload.readAll();
    }());
    QVERIFY(again.run());
    QCOMPARE(linkAwareTreeOf(dropFolder), fullTree);
}

QTEST_GUILESS_MAIN(TestExportProcesses)
#include "tst_exportprocesses.moc"
