// WriterCount: the writers an export's planned files get, by their number and their folders.

#include "writercount.h"

#include <QList>
#include <QPair>
#include <QTest>

using FolderRuns = QList<QPair<int, int>>; // (folder, files) in plan order

// Feeds planned files to a WriterCount one at a time and compares the number of writers it settles
// on. Each row gives runs of files per folder, the two limits passed to the constructor, and the
// expected count. The rows pit three bounds against each other: full shares of files, the overall
// maximum, and WritersPerFolder for each distinct folder.
class TestWriterCount : public QObject
{
    Q_OBJECT

private slots:
    void writersFollowTheWork_data();
    void writersFollowTheWork();
};

void TestWriterCount::writersFollowTheWork_data()
{
    constexpr int PerFolder = WriterCount::WritersPerFolder;
    QTest::addColumn<FolderRuns>("runs");
    QTest::addColumn<int>("maxWriters");
    QTest::addColumn<int>("filesPerWriter");
    QTest::addColumn<int>("writers");

    // Even with no work the count is 1, not 0.
    QTest::newRow("no files") << FolderRuns{} << 8 << 64 << 1;
    // 63 + 64 = 127 files, one short of two full shares of 64.
    QTest::newRow("fewer files than a second writer needs")
        << FolderRuns{{1, 63}, {2, 64}} << 8 << 64 << 1;
    // 300 files hold four full shares of 64; the 44 left over earn no fifth writer.
    QTest::newRow("one writer for each share of files")
        << FolderRuns{{1, 100}, {2, 100}, {3, 100}} << 8 << 64 << 4;
    QTest::newRow("many folders, at most the most writers")
        << FolderRuns{{1, 1000}, {2, 1000}, {3, 1000}, {4, 1000}, {5, 1000}} << 8 << 64 << 8;
    QTest::newRow("one folder of many files") << FolderRuns{{7, 100000}} << 8 << 64 << PerFolder;
    QTest::newRow("the drop folder alone") << FolderRuns{{0, 100000}} << 8 << 64 << PerFolder;
    QTest::newRow("two folders of many files")
        << FolderRuns{{1, 50000}, {2, 50000}} << 8 << 64 << 2 * PerFolder;
    // Four runs but two folders, 3 and 4, so the bound is twice PerFolder, not four times.
    QTest::newRow("a folder's files apart in the plan count once")
        << FolderRuns{{3, 20000}, {4, 10}, {3, 20000}, {4, 10}} << 8 << 64 << 2 * PerFolder;
    QTest::newRow("one writer allowed") << FolderRuns{{1, 1000}, {2, 1000}} << 1 << 64 << 1;
}

void TestWriterCount::writersFollowTheWork()
{
    QFETCH(FolderRuns, runs);
    QFETCH(int, maxWriters);
    QFETCH(int, filesPerWriter);
    QFETCH(int, writers);
    WriterCount count(maxWriters, filesPerWriter);
    for (const QPair<int, int> &run : runs) {
        for (int i = 0; i < run.second; ++i)
            count.add(run.first);
    }
    QCOMPARE(count.count(), writers);
}

QTEST_APPLESS_MAIN(TestWriterCount)
#include "tst_writercount.moc"
