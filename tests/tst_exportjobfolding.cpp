// The export job on file systems that fold case (a card's exFAT): designs whose names differ
// only in case each get a file of their own, and on a nearly full card no design is lost.

#include "cardimage.h"
#include "exportjobfixture.h"

#include <QFileInfo>

#include <algorithm>

#include <sys/statvfs.h>

using namespace exportjobfixture;

class TestExportJobFolding : public QObject, private ExportJobFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void namesThatTheFileSystemFolds();
    void namesOnANearlyFullCard();
};

void TestExportJobFolding::initTestCase()
{
    QVERIFY(writeStore());
}

void TestExportJobFolding::init()
{
    QVERIFY(makeWorkFolder());
}

void TestExportJobFolding::cleanup()
{
    removeWorkFolder();
}

// On a card's exFAT, designs whose names differ only in case, in ASCII or beyond it, each get a
// file of their own, numbered as designs of one name are, and two groups that differ only in
// case are one folder, listed once. Nothing hidden is left.
void TestExportJobFolding::namesThatTheFileSystemFolds()
{
    CardImage card;
    const QString problem = card.mount(work->filePath(QStringLiteral("card.img")), dropFolder());
    if (!problem.isEmpty())
        QSKIP(qPrintable(problem));

    const QString folder = QStringLiteral("Kitchen/");
    Drop drop;
    drop.enter(QStringLiteral("Kitchen"));
    QStringList tree{folder};
    const auto add = [&](const QString &name, int index, const QString &fileName) {
        const StoredDesign &design = light[size_t(index)];
        drop.payload->writeDesign(name, design.recordCount, design.offset);
        tree.append(folder + fileName + QStringLiteral(" = ") + sha1(lightMlt[index]));
    };
    add(QStringLiteral("Gear"), 0, QStringLiteral("Gear.mlt"));
    add(QStringLiteral("gear"), 1, QStringLiteral("gear (2).mlt"));
    add(QStringLiteral("GEAR"), 2, QStringLiteral("GEAR (3).mlt"));
    add(QStringLiteral("Gear (2)"), 3, QStringLiteral("Gear (2) (2).mlt"));
    add(QStringLiteral("Caf\u00e9"), 4, QStringLiteral("Caf\u00e9.mlt"));
    add(QStringLiteral("CAF\u00c9"), 5, QStringLiteral("CAF\u00c9 (2).mlt"));
    drop.top();
    drop.payload->writeFolder(QStringLiteral("KITCHEN"));
    add(QStringLiteral("gear"), 6, QStringLiteral("gear (4).mlt"));
    tree.sort();

    ExportJob job(designsPath(), dropFolder(), drop.bytes());
    QVERIFY(job.run());
    QCOMPARE(linkAwareTreeOf(dropFolder()), tree);
    QCOMPARE(job.designsExported(), 7);
    QCOMPARE(job.topLevelEntries(), QStringList{dropFolder() + QStringLiteral("/Kitchen")});
}

// On a card that is nearly full, with from none to a few clusters free: whatever fits, no design
// is lost. Each of three designs whose names differ only in case is either in a file of its own
// or named among the failures, with the disk's reason; nothing hidden is left.
void TestExportJobFolding::namesOnANearlyFullCard()
{
    CardImage card;
    const QString problem = card.mount(work->filePath(QStringLiteral("card.img")), dropFolder());
    if (!problem.isEmpty())
        QSKIP(qPrintable(problem));
    // Filled up: then given back a few clusters at a time.
    const QString filler = dropFolder() + QStringLiteral("/filler");
    {
        QFile file(filler);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray block(64 * 1024, 'f');
        while (file.write(block) == block.size() && file.flush()) { }
    }
    struct statvfs disk;
    QVERIFY(::statvfs(QFile::encodeName(dropFolder()).constData(), &disk) == 0);
    const qint64 cluster = qint64(disk.f_bsize);
    qint64 fillerSize = QFileInfo(filler).size();

    const QStringList names{QStringLiteral("Gear"), QStringLiteral("gear"), QStringLiteral("GEAR")};
    const QStringList fileNames{QStringLiteral("Gear.mlt"), QStringLiteral("gear (2).mlt"),
                                QStringLiteral("GEAR (3).mlt")};
    for (int free = 0; free <= 12; ++free) {
        const QString out = dropFolder() + QStringLiteral("/out");
        QVERIFY(!QFileInfo::exists(out) || QDir(out).removeRecursively());
        QVERIFY(QDir().mkdir(out));
        // The folder takes a cluster of its own: free clusters beside it.
        QVERIFY(::statvfs(QFile::encodeName(dropFolder()).constData(), &disk) == 0);
        fillerSize += (qint64(disk.f_bavail) - free) * cluster;
        QVERIFY(QFile::resize(filler, fillerSize));

        Drop drop;
        drop.enter(QStringLiteral("Zed"));
        drop.enter(QStringLiteral("Shelf"));
        for (int d = 0; d < 3; ++d) {
            const StoredDesign &design = light[size_t(d)];
            drop.payload->writeDesign(names[d], design.recordCount, design.offset);
        }
        ExportJob job(designsPath(), out, drop.bytes());
        job.run();
        QStringList failed;
        for (const ExportFailure &failure : job.failures()) {
            failed.append(failure.name);
            QCOMPARE(failure.reason, qt_error_string(ENOSPC));
        }
        QStringList expected{QStringLiteral("Zed/"), QStringLiteral("Zed/Shelf/")};
        const QStringList tree = linkAwareTreeOf(out);
        for (int d = 0; d < 3; ++d) {
            const QString line = QStringLiteral("Zed/Shelf/") + fileNames[d] + QStringLiteral(" = ")
                + sha1(lightMlt[d]);
            if (tree.contains(line))
                expected.append(line);
            else
                QVERIFY2(
                    failed.contains(names[d]),
                    qPrintable(
                        QStringLiteral("%1 clusters free: %2 is lost").arg(free).arg(names[d])));
        }
        if (!tree.contains(QStringLiteral("Zed/")))
            expected.clear(); // not even the group's folder fitted
        else if (!tree.contains(QStringLiteral("Zed/Shelf/")))
            expected = QStringList{QStringLiteral("Zed/")};
        expected.sort();
        QCOMPARE(tree, expected);
        const auto designsFailed =
            std::count_if(names.begin(), names.end(),
                          [&](const QString &name) { return failed.contains(name); });
        QCOMPARE(job.designsExported() + int(designsFailed), 3);
    }
}

QTEST_MAIN(TestExportJobFolding)
#include "tst_exportjobfolding.moc"
