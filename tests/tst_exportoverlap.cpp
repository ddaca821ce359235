// Planning and writing at once: the plan hands over its files in steps of one folder as it
// names them, the writers write them while the rest is planned, and every writer returns at the
// end however the last batches lie.

#include "exportjobfixture.h"
#include "exportplan.h"
#include "exportwriter.h"
#include "filedescriptor.h"
#include "storefile.h"

#include <QDeadlineTimer>
#include <QFileInfo>

#include <atomic>
#include <thread>

#include <fcntl.h>

using namespace exportjobfixture;

namespace {

// (folder, designs) in payload order; each folder directly in the drop folder.
using Folders = QList<QPair<QString, int>>;

} // namespace

class TestExportOverlap : public QObject, private ExportJobFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void filesPlannedInSteps_data();
    void filesPlannedInSteps();
    void filesWrittenWhileThePlanGoesOn();
    void writersWaitingForABusyFolderEnd();
    void foldersReadWhileManyMoreArePlanned();

private:
    Drop dropOf(const Folders &folders) const;
};

void TestExportOverlap::initTestCase()
{
    QVERIFY(writeStore());
}

void TestExportOverlap::init()
{
    QVERIFY(makeWorkFolder());
}

void TestExportOverlap::cleanup()
{
    removeWorkFolder();
}

Drop TestExportOverlap::dropOf(const Folders &folders) const
{
    Drop drop;
    for (const auto &[folder, designs] : folders) {
        drop.top();
        drop.enter(folder);
        for (int d = 0; d < designs; ++d)
            addLight(drop, QStringLiteral("D%1").arg(d), d % LightDesigns);
        drop.leave();
    }
    return drop;
}

void TestExportOverlap::filesPlannedInSteps_data()
{
    QTest::addColumn<Folders>("folders");
    QTest::addColumn<ExistingFiles>("existing");
    QTest::addColumn<QList<int>>("steps"); // the numbers filesPlanned is called with

    QTest::newRow("one folder, in steps")
        << Folders{{"A", 70}} << ExistingFiles::Replace << QList<int>{32, 64, 70};
    QTest::newRow("each folder handed over before the next")
        << Folders{{"A", 5}, {"B", 40}, {"C", 1}} << ExistingFiles::Replace
        << QList<int>{5, 37, 45, 46};
    QTest::newRow("skipping plans as replacing does")
        << Folders{{"A", 40}} << ExistingFiles::Skip << QList<int>{32, 40};
    QTest::newRow("kept names wait for every design")
        << Folders{{"A", 40}, {"B", 3}} << ExistingFiles::Keep << QList<int>{43};
}

void TestExportOverlap::filesPlannedInSteps()
{
    QFETCH(Folders, folders);
    QFETCH(ExistingFiles, existing);
    QFETCH(QList<int>, steps);
    const FileDescriptor drop(
        ::open(QFile::encodeName(dropFolder()).constData(), O_RDONLY | O_DIRECTORY));
    QVERIFY(drop);
    ExportPlan plan(drop.get(), QFile::encodeName(dropFolder()).size(), existing);
    DragPayload reader(dropOf(folders).bytes());
    QList<int> announced;
    plan.make(reader, std::atomic<bool>(false), [&](size_t n) {
        // Each step lies in one folder, whose files keep their names from then on.
        const size_t from = announced.isEmpty() ? 0 : size_t(announced.last());
        if (existing != ExistingFiles::Keep) {
            for (size_t i = from; i < n; ++i)
                QCOMPARE(plan.files()[i].folder, plan.files()[from].folder);
        }
        announced.append(int(n));
    });
    QCOMPARE(announced, steps);
}

// The planner waits in its second hand-over until the writer has written the first: the files
// of a planned folder are on disk before the plan has ended.
void TestExportOverlap::filesWrittenWhileThePlanGoesOn()
{
    const Drop drop = dropOf({{"A", 10}, {"B", 10}, {"C", 10}});
    const FileDescriptor dropHandle(
        ::open(QFile::encodeName(dropFolder()).constData(), O_RDONLY | O_DIRECTORY));
    QVERIFY(dropHandle);
    StoreFile data = StoreFile::open(designsPath());
    QVERIFY(data.isOpen());
    const FileDescriptor dataFile(data.release());
    ExportPlan plan(dropHandle.get(), QFile::encodeName(dropFolder()).size());
    DragPayload reader(drop.bytes());
    ExportWriter writer(plan, size_t(reader.designEntriesAtMost()), dataFile.get(),
                        StoreSnapshot::File::ofDescriptor(dataFile.get()), QString());
    const std::atomic<bool> cancelled(false);
    std::thread writing([&] { writer.writeBatches(cancelled); });
    bool firstOnDisk = false;
    int handedOver = 0;
    plan.make(reader, cancelled, [&](size_t n) {
        if (++handedOver == 2) {
            QDeadlineTimer deadline(30000);
            while (writer.filesDone() < 10 && !deadline.hasExpired())
                std::this_thread::yield();
            firstOnDisk = QFileInfo::exists(dropFolder() + QStringLiteral("/A/D0.mlt"));
        }
        writer.addPlanned(n);
    });
    writer.endPlanning();
    writing.join();
    QVERIFY(firstOnDisk);
    QCOMPARE(writer.filesWritten(), 30);
    QCOMPARE(linkAwareTreeOf(dropFolder()), drop.sortedTree());
}

// The last batches all lie in one folder, which takes two writers: the others wait for room
// there, and must return once those batches are written.
void TestExportOverlap::writersWaitingForABusyFolderEnd()
{
    const Drop drop = dropOf({{"A", 4}, {"B", 4}, {"C", 4}, {"Last", 2000}});
    for (int round = 0; round < 5; ++round) {
        QDir(dropFolder()).removeRecursively();
        QVERIFY(QDir().mkpath(dropFolder()));
        ExportJob job(designsPath(), dropFolder(), drop.bytes());
        job.setThreadThresholds(0, 1);
        job.setMaxWriters(8);
        QVERIFY(job.run());
        QCOMPARE(linkAwareTreeOf(dropFolder()), drop.sortedTree());
    }
}

// The writers read each folder's place while the plan adds thousands more: under
// ThreadSanitizer, a plan whose folders moved as they grew would be reported here.
void TestExportOverlap::foldersReadWhileManyMoreArePlanned()
{
    Folders folders;
    for (int f = 0; f < 3000; ++f)
        folders.append({QStringLiteral("F%1").arg(f), 2});
    const Drop drop = dropOf(folders);
    ExportJob job(designsPath(), dropFolder(), drop.bytes());
    job.setThreadThresholds(0, 1);
    job.setMaxWriters(4);
    QVERIFY(job.run());
    QCOMPARE(job.designsExported(), 6000);
    QCOMPARE(linkAwareTreeOf(dropFolder()), drop.sortedTree());
}

QTEST_GUILESS_MAIN(TestExportOverlap)
#include "tst_exportoverlap.moc"
