// Faults from outside: a disk that stops taking bytes part-way through a drop, and stores whose
// counts claim far more than the files hold. A hang fails through the test's CTest timeout.

#include "dirmodel.h"
#include "dragpayload.h"
#include "foldertree.h"
#include "storewriter.h"
#include "velkitem.h"
#include "velkview.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <sys/resource.h>

namespace {

// Set in the environment of a child of this test: the folder of a drop to perform under
// the file size limit.
constexpr char LimitedDropJob[] = "VELK_FAULTS_LIMITED_DROP";
constexpr rlim_t FileSizeLimit = 64 * 1024;

// Distinct 24-byte records, so that the .mlt file holds one entry per record.
QList<ComponentRecord> distinctRecords(int count)
{
    QList<ComponentRecord> records;
    for (int i = 0; i < count; ++i)
        records.append({0, i, i >> 16, 7, 8, 0, 0});
    return records;
}

QByteArray payloadBytes(const DragPayload &payload)
{
    const std::unique_ptr<QMimeData> data(payload.toMimeData());
    return data->data(DragPayload::mimeType);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

constexpr auto fileLine = &FolderTree::fileLine;

bool dropOn(const QString &folder, const QByteArray &payload, const QString &designsPath,
            QStringList *failures)
{
    QMimeData data;
    data.setData(DragPayload::mimeType, payload);
    DirModel model(designsPath);
    const QModelIndex target = model.index(folder);
    const bool exported = target.isValid()
        && model.dropMimeData(&data, Qt::CopyAction, -1, -1, target);
    *failures = model.lastDropFailures();
    return exported;
}

// A data file holding one design of `records` distinct records, and an empty drop folder
// beside it, in a temporary folder.
struct DropFixture
{
    explicit DropFixture(int records)
    {
        StoreWriter store;
        store.addDesign("G", "S", "Records", distinctRecords(records));
        ready = writeFile(designsPath, store.dataBytes()) && QDir().mkdir(dropFolder);
    }

    QTemporaryDir folder;
    const QString designsPath = folder.filePath("designs.bin");
    const QString dropFolder = folder.filePath("drop");
    bool ready = false;
};

// In the child: the drop of job/payload into job/drop, reading job/designs.bin, with every file
// limited to FileSizeLimit bytes. A write past the limit fails with EFBIG instead of raising
// SIGXFSZ, for root too. The result goes to standard output.
[[noreturn]] void runLimitedDrop(const QString &job)
{
    QFile payloadFile(job + QStringLiteral("/payload"));
    payloadFile.open(QIODevice::ReadOnly);
    const QByteArray payload = payloadFile.readAll();

    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = FileSizeLimit;
    const bool limited = setrlimit(RLIMIT_FSIZE, &limit) == 0;

    QStringList failures;
    const bool exported = dropOn(job + QStringLiteral("/drop"), payload,
                                 job + QStringLiteral("/designs.bin"), &failures);
    std::printf("limited=%d exported=%d failures=%s\n", limited, exported,
                qPrintable(failures.join(QLatin1Char('|'))));
    std::fflush(stdout);
    std::_Exit(0);
}

} // namespace

class TestFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void dropWithFileSizeLimit_data();
    void dropWithFileSizeLimit();
    void indexClaimingMoreRecords_data();
    void indexClaimingMoreRecords();
    void dropClaimingMoreRecords_data();
    void dropClaimingMoreRecords();
    void dropOfNamesWithUnpairedSurrogates_data();
    void dropOfNamesWithUnpairedSurrogates();
    void dropOfNamesAtTheLengthLimit_data();
    void dropOfNamesAtTheLengthLimit();
};

void TestFaults::initTestCase()
{
    if (qEnvironmentVariableIsSet(LimitedDropJob))
        runLimitedDrop(qEnvironmentVariable(LimitedDropJob));
}

void TestFaults::dropWithFileSizeLimit_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QStringList>("before"); // the drop folder's tree before the drop
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("failures");

    // Large's file is 4 + 12 * 8000 bytes, past the limit; Small's is 16 bytes.
    DragPayload large;
    large.writeDesign(QStringLiteral("Large"), 8000, 0);
    DragPayload smallThenLarge;
    smallThenLarge.writeDesign(QStringLiteral("Small"), 1, 8000 * 24);
    smallThenLarge.writeDesign(QStringLiteral("Large"), 8000, 0);
    DragPayload largeThenSmallInFolder;
    largeThenSmallInFolder.writeFolder(QStringLiteral("G"));
    largeThenSmallInFolder.writeDesign(QStringLiteral("Large"), 8000, 0);
    largeThenSmallInFolder.writeDesign(QStringLiteral("Small"), 1, 8000 * 24);

    const QByteArray earlier = QByteArray::fromHex("00000000 0900 0800 0700 0600 0100 0000");
    const QByteArray small = QByteArray::fromHex("00000000 0100 0200 0300 0400 0100 0500");
    QTest::newRow("large design over an earlier file")
        << payloadBytes(large) << QStringList{fileLine("Large.mlt", earlier)}
        << QStringList{fileLine("Large.mlt", earlier)} << "Large";
    QTest::newRow("small design, then a large one over an earlier file")
        << payloadBytes(smallThenLarge) << QStringList{fileLine("Large.mlt", earlier)}
        << QStringList{fileLine("Large.mlt", earlier), fileLine("Small.mlt", small)} << "Large";
    QTest::newRow("large design over an earlier file in a folder, then a small one")
        << payloadBytes(largeThenSmallInFolder)
        << QStringList{"G/", fileLine("G/Large.mlt", earlier)}
        << QStringList{"G/", fileLine("G/Large.mlt", earlier), fileLine("G/Small.mlt", small)}
        << "Large";
}

// A drop whose writes fail part-way, in a child with a file size limit: an earlier file of
// the design's name stays whole, no temporary file is left, the drop says it failed, and the
// designs that fit are still written.
void TestFaults::dropWithFileSizeLimit()
{
    QFETCH(QByteArray, payload);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QString, failures);

    QTemporaryDir job;
    QVERIFY(job.isValid());
    StoreWriter store;
    store.addDesign("G", "S", "Large", distinctRecords(8000));
    store.addDesign("G", "S", "Small", {{1, 1, 2, 3, 4, 99, 5}});
    QVERIFY(writeFile(job.filePath("designs.bin"), store.dataBytes()));
    QVERIFY(writeFile(job.filePath("payload"), payload));
    const QString dropFolder = job.filePath("drop");
    QVERIFY(QDir().mkdir(dropFolder));
    for (const QString &line : before) {
        if (line.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir().mkpath(dropFolder + QLatin1Char('/') + line));
        } else {
            const qsizetype split = line.indexOf(QStringLiteral(" = "));
            QVERIFY(writeFile(dropFolder + QLatin1Char('/') + line.left(split),
                              QByteArray::fromHex(line.mid(split + 3).toLatin1())));
        }
    }
    QCOMPARE(treeOf(dropFolder), before);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(LimitedDropJob), job.path());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForFinished(120 * 1000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    const QByteArray output = child.readAllStandardOutput();
    QVERIFY2(output.contains("limited=1 exported=0 failures=" + failures.toUtf8() + '\n'),
             output.constData());

    QCOMPARE(treeOf(dropFolder), after);
}

void TestFaults::indexClaimingMoreRecords_data()
{
    QTest::addColumn<QByteArray>("index");
    QTest::addColumn<int>("designs"); // the records that lie whole in the file

    // More records than the loader takes in one read, then a claim of 2^31 - 1 of them.
    StoreWriter store;
    for (int i = 0; i < 3000; ++i)
        store.addIndexRecord("Group", "Subgroup", "Design " + QByteArray::number(i), 24 * i, 1);
    store.setRecordTotal(INT_MAX);
    const QByteArray index = store.indexBytes();
    QTest::newRow("file ends after a record") << index << 3000;
    QTest::newRow("file ends inside a record") << index.left(index.size() - 10) << 2999;
    QTest::newRow("file ends inside a name") << index + QByteArray::fromHex("007f41") << 3000;
}

// The loader ends at the end of the file with the records read whole, whatever recordTotal
// claims.
void TestFaults::indexClaimingMoreRecords()
{
    QFETCH(QByteArray, index);
    QFETCH(int, designs);

    QTemporaryDir folder;
    QVERIFY(writeFile(folder.filePath("designs.idx"), index));
    VELKView view;
    view.loadIndex(folder.filePath("designs.idx"));
    QCOMPARE(view.topLevelItemCount(), 1);
    const QTreeWidgetItem *subgroup = view.topLevelItem(0)->child(0);
    QCOMPARE(subgroup->childCount(), designs);
    const auto *last = static_cast<const VELKItem *>(subgroup->child(designs - 1));
    QCOMPARE(last->text(0), QStringLiteral("Design %1").arg(designs - 1));
    QCOMPARE(last->getOffset(), 24 * (designs - 1));
    QCOMPARE(last->getRecordCount(), 1);
}

void TestFaults::dropClaimingMoreRecords_data()
{
    QTest::addColumn<qint64>("offset");

    // The data file holds 5000 records, more than the conversion reads at once.
    QTest::newRow("from the first record") << qint64(0);
    QTest::newRow("from the last record") << qint64(4999 * 24);
    QTest::newRow("from inside the last record") << qint64(4999 * 24 + 10);
}

// A design that claims 2^31 - 1 records of a short data file gets no file (an earlier one stays
// as it was) and fails alone: the drop ends and the next design is written.
void TestFaults::dropClaimingMoreRecords()
{
    QFETCH(qint64, offset);

    const DropFixture fixture(5000);
    QVERIFY(fixture.ready);
    const QString &dropFolder = fixture.dropFolder;
    const QByteArray earlier = QByteArray::fromHex("00000000 0900 0800 0700 0600 0100 0000");
    QVERIFY(writeFile(dropFolder + "/Huge.mlt", earlier));

    DragPayload payload;
    payload.writeDesign(QStringLiteral("Huge"), INT_MAX, offset);
    payload.writeDesign(QStringLiteral("First"), 1, 0);
    QStringList failures;
    QVERIFY(!dropOn(dropFolder, payloadBytes(payload), fixture.designsPath, &failures));
    QCOMPARE(failures, QStringList{"Huge"});
    const QByteArray first = QByteArray::fromHex("00000000 0000 0000 0700 0800 0100 0000");
    QCOMPARE(treeOf(dropFolder),
             (QStringList{fileLine("First.mlt", first), fileLine("Huge.mlt", earlier)}));
}

void TestFaults::dropOfNamesWithUnpairedSurrogates_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QStringList>("after");

    const QString low = QStringLiteral("Hu") + QChar(0xDF67) + QStringLiteral("e");
    const QString high = QStringLiteral("x") + QChar(0xD800);
    const QString stored = QString(QChar(0xFFFD)); // what the file system gets for either
    const QByteArray mlt = QByteArray::fromHex("00000000 0000 0000 0700 0800 0100 0000");
    const QByteArray otherMlt = QByteArray::fromHex("00000000 0100 0000 0700 0800 0100 0000");

    DragPayload lowInDesign;
    lowInDesign.writeDesign(low, 1, 0);
    QTest::newRow("low surrogate in a design name")
        << payloadBytes(lowInDesign) << QStringList{fileLine("Hu" + stored + "e.mlt", mlt)};
    DragPayload highInFolder;
    highInFolder.writeFolder(high);
    highInFolder.writeDesign(QStringLiteral("A"), 1, 0);
    QTest::newRow("high surrogate ending a folder name")
        << payloadBytes(highInFolder)
        << QStringList{"x" + stored + "/", fileLine("x" + stored + "/A.mlt", mlt)};
    DragPayload sameOnDisk;
    sameOnDisk.writeDesign(QStringLiteral("y") + QChar(0xD800), 1, 0);
    sameOnDisk.writeDesign(QStringLiteral("y") + QChar(0xDC00), 1, 24);
    QTest::newRow("two names that the file system stores alike")
        << payloadBytes(sameOnDisk)
        << QStringList{fileLine("y" + stored + " (2).mlt", otherMlt),
                       fileLine("y" + stored + ".mlt", mlt)};
}

// Names in a payload from another program need not be valid UTF-16. The file system stores an
// unpaired surrogate as U+FFFD; the drop writes the files all the same, each under its own name.
void TestFaults::dropOfNamesWithUnpairedSurrogates()
{
    QFETCH(QByteArray, payload);
    QFETCH(QStringList, after);

    const DropFixture fixture(2);
    QVERIFY(fixture.ready);
    const QString &dropFolder = fixture.dropFolder;
    QStringList failures;
    QVERIFY(dropOn(dropFolder, payload, fixture.designsPath, &failures));
    QCOMPARE(failures, QStringList());
    QCOMPARE(treeOf(dropFolder), after);
}

void TestFaults::dropOfNamesAtTheLengthLimit_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fileName");

    // A file name holds at most 255 bytes of UTF-8; the design's name gets ".mlt".
    QTest::newRow("255 bytes") << QString(251, u'n') << QString(251, u'n');
    QTest::newRow("255 bytes, most of them two-byte characters")
        << QString(125, QChar(0xE9)) + u'n' << QString(125, QChar(0xE9)) + u'n';
    QTest::newRow("256 bytes") << QString(252, u'n') << QString(251, u'n');
}

// A design whose file name just fits the file system's limit is written under its name; one
// whose name is too long, under its name shortened to fit.
void TestFaults::dropOfNamesAtTheLengthLimit()
{
    QFETCH(QString, name);
    QFETCH(QString, fileName);

    const DropFixture fixture(1);
    QVERIFY(fixture.ready);
    const QString &dropFolder = fixture.dropFolder;
    DragPayload payload;
    payload.writeDesign(name, 1, 0);
    payload.writeDesign(QStringLiteral("Next"), 1, 0);
    QStringList failures;
    QVERIFY(dropOn(dropFolder, payloadBytes(payload), fixture.designsPath, &failures));
    QCOMPARE(failures, QStringList());
    const QByteArray mlt = QByteArray::fromHex("00000000 0000 0000 0700 0800 0100 0000");
    QStringList after{fileLine("Next.mlt", mlt), fileLine(fileName + ".mlt", mlt)};
    after.sort();
    QCOMPARE(treeOf(dropFolder), after);
}

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
