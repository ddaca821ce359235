// The export job's replacing of files: a file whose folder went is not written elsewhere, and
// a design written over an earlier file of its name keeps that file's permission bits.

#include "exportjobfixture.h"
#include "filereplacer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace exportjobfixture;

class TestExportJobReplace : public QObject, private ExportJobFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void folderRemovedBeforeItsFileIsWritten();
    void replacedFileKeepsItsPermissions_data();
    void replacedFileKeepsItsPermissions();
};

void TestExportJobReplace::initTestCase()
{
    QVERIFY(writeStore());
}

void TestExportJobReplace::init()
{
    QVERIFY(makeWorkFolder());
}

void TestExportJobReplace::cleanup()
{
    removeWorkFolder();
}

// A folder removed after it was opened for writing: the file fails with the reason and leaves
// nothing.
void TestExportJobReplace::folderRemovedBeforeItsFileIsWritten()
{
    const QString gone = dropFolder() + QStringLiteral("/gone");
    QVERIFY(QDir().mkdir(gone));
    const int folder = ::open(QFile::encodeName(gone).constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(folder >= 0);
    QVERIFY(QDir().rmdir(gone));
    QCOMPARE(FileReplacer::replace(folder, "A.mlt", "bytes"), ENOENT);
    ::close(folder);
    QCOMPARE(linkAwareTreeOf(work->path()), QStringList{"drop/"});
}

void TestExportJobReplace::replacedFileKeepsItsPermissions_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("read-only (0444)") << 0444;
    QTest::newRow("owner only (0600)") << 0600;
    QTest::newRow("executable (0755)") << 0755;
}

// A design written over an earlier file of its name takes that file's permission bits.
void TestExportJobReplace::replacedFileKeepsItsPermissions()
{
    QFETCH(int, mode);

    const QString earlier = dropFolder() + QStringLiteral("/A.mlt");
    QVERIFY(writeFile(earlier, "earlier"));
    QVERIFY(::chmod(QFile::encodeName(earlier).constData(), mode_t(mode)) == 0);
    Drop drop;
    addLight(drop, QStringLiteral("A"), 1);
    addLight(drop, QStringLiteral("B"), 2);
    QVERIFY(run(drop.bytes(), 1));
    QCOMPARE(linkAwareTreeOf(dropFolder()), drop.sortedTree());
    struct stat status;
    QVERIFY(::stat(QFile::encodeName(earlier).constData(), &status) == 0);
    QCOMPARE(int(status.st_mode & 07777), mode);
    QVERIFY(::stat(QFile::encodeName(dropFolder() + QStringLiteral("/B.mlt")).constData(), &status)
            == 0);
    QCOMPARE(int(status.st_mode & 07777), 0644); // a new file: 0666 less the umask
}

QTEST_MAIN(TestExportJobReplace)
#include "tst_exportjobreplace.moc"
