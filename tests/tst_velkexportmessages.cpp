// What velk-export tells of an export: each failure by its catalogue path and its file's path,
// a reason repeated past ten lines counted, each file written with --verbose, and on a
// terminal the line at the end.

#include "foldertree.h"
#include "storewriter.h"
#include "velkexportprocess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <memory>

#include <sys/mount.h>
#include <unistd.h>

namespace {

constexpr int Designs = 25;

QList<ComponentRecord> recordsOf(int seed)
{
    return {{1, seed, 2, 3, 4, 99, seed}, {0, seed, 5, 6, 7, 99, 0}};
}

QStringList linesOf(const QByteArray &text)
{
    return QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestVelkExportMessages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void failuresNameTheirPaths_data();
    void failuresNameTheirPaths();
    void verboseListsEachFile();
    void summaryOnATerminal_data();
    void summaryOnATerminal();

private:
    QStringList storeArguments() const { return {"--store", store.path()}; }

    QTemporaryDir store;
    std::unique_ptr<QTemporaryDir> work;
    QString mounted; // the small file system of a test, unmounted after it
};

void TestVelkExportMessages::initTestCase()
{
    QVERIFY(store.isValid());
    StoreWriter writer;
    for (int i = 0; i < Designs; ++i)
        writer.addDesign("Big", "Sub", "D" + QByteArray::number(i), recordsOf(i));
    writer.addDesign("Big", "Other", "Escape\x1b[2J", recordsOf(Designs));
    writer.addIndexRecord("Empty", "Sub", "No data", -1, 0); // a group with no file to write
    QVERIFY(writer.writeTo(store.path()));
}

void TestVelkExportMessages::init()
{
    work = std::make_unique<QTemporaryDir>();
    QVERIFY(work->isValid());
}

void TestVelkExportMessages::cleanup()
{
    if (!mounted.isEmpty())
        ::umount2(QFile::encodeName(mounted).constData(), MNT_DETACH);
    mounted.clear();
}

void TestVelkExportMessages::failuresNameTheirPaths_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("verbose");
    QTest::addColumn<QString>("reason");

    for (const bool verbose : {false, true}) {
        const char *suffix = verbose ? ", --verbose" : "";
        QTest::addRow("a full disk%s", suffix)
            << "full disk" << verbose << "No space left on device";
        QTest::addRow("a file where the folder goes%s", suffix)
            << "file for the folder" << verbose << "Not a directory";
    }
}

// Each failure names its design's catalogue path and the file it was writing; past ten lines
// of one reason, one line counts the rest, unless --verbose asks for every line. A full disk
// is full for root too: a small tmpfs filled first.
void TestVelkExportMessages::failuresNameTheirPaths()
{
    QFETCH(QString, fault);
    QFETCH(bool, verbose);
    QFETCH(QString, reason);

    const QString to = work->filePath(QStringLiteral("to"));
    QVERIFY(QDir().mkdir(to));
    QStringList expected; // the lines of the failures, in catalogue order
    if (fault == QLatin1String("full disk")) {
        if (::geteuid() != 0)
            QSKIP("mounting a small file system needs root");
        QVERIFY2(::mount("tmpfs", QFile::encodeName(to).constData(), "tmpfs", 0, "size=64k") == 0,
                 qPrintable(qt_error_string(errno)));
        mounted = to;
        QFile filler(to + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        filler.write(QByteArray(64 * 1024, 'f'));
        filler.close();
        QVERIFY(QDir(to).mkdir(QStringLiteral("Sub"))); // a folder takes no block
    } else {
        QFile file(to + QStringLiteral("/Sub"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        expected.append(QStringLiteral("velk-export: Big/Sub → %1/Sub: %2").arg(to, reason));
    }
    for (int i = 0; i < Designs; ++i)
        expected.append(
            QStringLiteral("velk-export: Big/Sub/D%1 → %2/Sub/D%1.mlt: %3").arg(i).arg(to, reason));

    // A design without data writes no entry before the subgroup's: the lines still name theirs.
    QStringList arguments = storeArguments()
        + QStringList{"export", "--to", to, "Empty/Sub/No data", "Big/Sub"};
    if (verbose)
        arguments.append(QStringLiteral("--verbose"));
    const VelkExportRun run = velkExport(arguments);
    QCOMPARE(run.status, 1);
    QCOMPARE(run.out, QByteArray());
    if (!verbose) {
        const qsizetype more = expected.size() - 10;
        expected = expected.mid(0, 10);
        expected.append(QStringLiteral("velk-export: … and %1 more: %2").arg(more).arg(reason));
    }
    QCOMPARE(linesOf(run.err), expected);
}

// --verbose prints each file's path once it is written, as --to leads to it, in the order of
// the items, its name escaped as list escapes it; standard error stays silent.
void TestVelkExportMessages::verboseListsEachFile()
{
    const QString to = work->filePath(QStringLiteral("to"));
    const VelkExportRun run = velkExport(
        storeArguments()
        + QStringList{"export", "--verbose", "--to", to, "Big/Other", "Big/Sub/D3"});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(linesOf(run.out), QStringList({to + "/Other/Escape\\e[2J.mlt", to + "/D3.mlt"}));
    QStringList files;
    for (const QString &line : FolderTree::linesOf(to, FolderTree::Files::PathsOnly))
        files.append(line);
    QCOMPARE(files, QStringList({"D3.mlt", "Other/", "Other/Escape\x1b[2J.mlt"}));

    // A list of files that does not reach its reader fails the export, told on standard error.
    const VelkExportRun lost =
        velkExport(storeArguments() + QStringList{"export", "--verbose", "--to", to, "Big/Sub/D3"},
                   QStringLiteral("exec >/dev/full"));
    QCOMPARE(lost.status, 1);
    QVERIFY2(lost.err.contains("standard output"), lost.err.constData());
}

void TestVelkExportMessages::summaryOnATerminal_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("oneThere"); // with other content, and skipped
    QTest::addColumn<int>("designs");

    QTest::newRow("designs") << "Big/Sub" << false << Designs;
    QTest::newRow("nothing to write") << "Empty" << false << 0;
    QTest::newRow("one skipped") << "Big/Sub" << true << Designs - 1;
}

// On a terminal the export ends with a line of what it did, with the files it skipped; its
// progress never reads "0 of 0". script(1) gives the process a terminal.
void TestVelkExportMessages::summaryOnATerminal()
{
    QFETCH(QString, item);
    QFETCH(bool, oneThere);
    QFETCH(int, designs);

    const QString to = work->path();
    if (oneThere) {
        QVERIFY(QDir(to).mkpath(QStringLiteral("Sub")));
        QFile there(to + QStringLiteral("/Sub/D0.mlt"));
        QVERIFY(there.open(QIODevice::WriteOnly) && there.write("other") == 5);
    }
    const QString command = QStringLiteral("'%1' --store '%2' export --existing skip --to '%3' %4")
                                .arg(QStringLiteral(VELK_EXPORT), store.path(), to, item);
    QProcess script;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
    script.setProcessEnvironment(environment);
    script.start(QStringLiteral("script"),
                 {"--quiet", "--return", "--command", command, "/dev/null"});
    QVERIFY(script.waitForFinished(60000));
    QCOMPARE(script.exitCode(), 0);
    const QString shown = QString::fromUtf8(script.readAllStandardOutput());
    QVERIFY2(shown.contains(QStringLiteral("Exported %1 designs (").arg(designs))
                 && shown.contains(QStringLiteral(") to %1 in ").arg(to)),
             qPrintable(shown));
    QVERIFY2(!shown.contains(QStringLiteral(" of 0 designs")), qPrintable(shown));
    QCOMPARE(shown.contains(QStringLiteral("; 1 skipped")), oneThere);
}

QTEST_GUILESS_MAIN(TestVelkExportMessages)
#include "tst_velkexportmessages.moc"
