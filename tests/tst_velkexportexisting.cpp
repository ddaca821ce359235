// velk-export's --existing and --dry-run, run as users run them: a file of a design's name that
// is there already is replaced, skipped, kept beside the new one or failed as asked, and a dry
// run prints what the real export then makes, in the order it makes it, writing nothing.

#include "exportfixture.h"
#include "foldertree.h"
#include "storewriter.h"
#include "velkexportprocess.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using exportfixture::seededRecords;

// Opening with WriteOnly truncates, so a file already there is replaced whole. The flush is part
// of the result because bytes may still sit in QFile's buffer after write(), and the destructor's
// close could not report a failure.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// A missing or unreadable file gives the same empty array as an empty one. The tables rely on
// this: an empty expected value means "not there".
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The store is filled once in initTestCase() and shared by all rows, so tests only export from it.
// What a row writes goes into the work folder, which init() makes anew before each row.
class TestVelkExportExisting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void existingFile_data();
    void existingFile();
    void dryRunListsWhatTheExportMakes_data();
    void dryRunListsWhatTheExportMakes();

private:
    QStringList exportArguments(const QString &to) const;

    QTemporaryDir store;
    // Filled in initTestCase(), which Qt Test runs before existingFile_data() copies it into the
    // rows.
    QByteArray pantryMlt; // what Kitchens/Galley/Pantry exports as
    std::unique_ptr<QTemporaryDir> work;
};

void TestVelkExportExisting::initTestCase()
{
    QVERIFY(store.isValid());
    StoreWriter writer;
    writer.addDesign("Kitchens", "Galley", "Compact", seededRecords(1, 2));
    writer.addDesign("Kitchens", "Galley", "Pantry", seededRecords(2, 3));
    writer.addDesign("Kitchens", "Island", "Bar", seededRecords(3, 4));
    writer.addDesign("Kitchens", "Galley", "Compact", seededRecords(4, 5)); // a second of one name
    // Only the --all row reaches this group; the other rows name items under Kitchens.
    writer.addDesign("a/b", "c\\d", "e/\\f", seededRecords(5, 1));          // separators in names
    QVERIFY(writer.writeTo(store.path()));
    // The reference bytes come from the tool itself, exporting into a fresh folder where no choice
    // about existing files arises. The rows therefore check which file ends up with which bytes,
    // not whether the MLT is right.
    QTemporaryDir once;
    QCOMPARE(velkExport(
                 {"--store", store.path(), "export", "--to", once.path(), "Kitchens/Galley/Pantry"})
                 .status,
             0);
    pantryMlt = contentOf(once.filePath(QStringLiteral("Pantry.mlt")));
    // Empty reference bytes would read as "not there" in the table, and the "identical" rows would
    // then write no file beforehand.
    QVERIFY(!pantryMlt.isEmpty());
}

void TestVelkExportExisting::init()
{
    // Assigning destroys the previous row's QTemporaryDir, which removes its folder.
    work = std::make_unique<QTemporaryDir>();
    QVERIFY(work->isValid());
}

void TestVelkExportExisting::existingFile_data()
{
    QTest::addColumn<QStringList>("option"); // none: the default
    QTest::addColumn<QByteArray>("before");  // Pantry.mlt's bytes; empty: not there
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("pantry"); // then
    QTest::addColumn<QByteArray>("kept");   // Pantry (2).mlt's bytes then; empty: not there
    QTest::addColumn<QByteArray>("err");    // WORK stands for the folder exported into
    QTest::addColumn<QByteArray>("out");

    const QByteArray mine("mine");
    // With no file there, or one of the same bytes, the four choices must agree: even error exits
    // with 0, and keep makes no second file.
    for (const char *choice : {"replace", "skip", "keep", "error"}) {
        const QStringList option{QStringLiteral("--existing=") + QLatin1String(choice)};
        QTest::newRow(QByteArray(choice) + ", absent")
            << option << QByteArray() << 0 << pantryMlt << QByteArray() << QByteArray()
            << QByteArray();
        QTest::newRow(QByteArray(choice) + ", identical")
            << option << pantryMlt << 0 << pantryMlt << QByteArray() << QByteArray()
            << QByteArray();
    }
    QTest::newRow("replace, different")
        << QStringList{"--existing=replace"} << mine << 0 << pantryMlt << QByteArray()
        << QByteArray() << QByteArray();
    QTest::newRow("default, different")
        << QStringList() << mine << 0 << pantryMlt << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("skip, different") << QStringList{"--existing=skip"} << mine << 0 << mine
                                     << QByteArray() << QByteArray() << QByteArray();
    // This row passes the value as an argument of its own; the others with a choice join it with
    // "=".
    QTest::newRow("keep, different") << QStringList{"--existing", "keep"} << mine << 0 << mine
                                     << pantryMlt << QByteArray() << QByteArray();
    // A refused file is a failed export, status 1, while the unknown choice below is a usage
    // error, status 2. Both leave the old bytes alone.
    QTest::newRow("error, different")
        << QStringList{"--existing=error"} << mine << 1 << mine << QByteArray()
        << QByteArray("velk-export: Kitchens/Galley/Pantry → WORK/Pantry.mlt: exists\n")
        << QByteArray();
    QTest::newRow("an unknown choice")
        << QStringList{"--existing=ask"} << mine << 2 << mine << QByteArray()
        << QByteArray("velk-export: --existing takes replace, "
                      "skip, keep or error, not ask\n")
        << QByteArray();
    QTest::newRow("skip, different, told with --verbose")
        << QStringList{"--existing=skip", "--verbose"} << mine << 0 << mine << QByteArray()
        << QByteArray() << QByteArray("skipped: WORK/Pantry.mlt\n");
    // The path told is that of the new file, not of the one kept.
    QTest::newRow("keep, different, told with --verbose")
        << QStringList{"--existing=keep", "--verbose"} << mine << 0 << mine << pantryMlt
        << QByteArray() << QByteArray("WORK/Pantry (2).mlt\n");
}

void TestVelkExportExisting::existingFile()
{
    QFETCH(QStringList, option);
    QFETCH(QByteArray, before);
    QFETCH(int, status);
    QFETCH(QByteArray, pantry);
    QFETCH(QByteArray, kept);
    QFETCH(QByteArray, err);
    QFETCH(QByteArray, out);

    const QString pantryPath = work->filePath(QStringLiteral("Pantry.mlt"));
    if (!before.isEmpty())
        QVERIFY(writeFile(pantryPath, before));
    const VelkExportRun run = velkExport(
        QStringList{"--store", store.path(), "export", "--to", work->path()} + option
        + QStringList{"Kitchens/Galley/Pantry"});
    QCOMPARE(run.status, status);
    // The temporary folder's path is unknown when the table is built, so WORK is filled in here,
    // in the row's own copy.
    QCOMPARE(run.err, err.replace("WORK", work->path().toUtf8()));
    QCOMPARE(run.out, out.replace("WORK", work->path().toUtf8()));
    QCOMPARE(contentOf(pantryPath), pantry);
    QCOMPARE(contentOf(work->filePath(QStringLiteral("Pantry (2).mlt"))), kept);
}

void TestVelkExportExisting::dryRunListsWhatTheExportMakes_data()
{
    QTest::addColumn<QStringList>("arguments"); // options and items
    QTest::addColumn<QByteArray>("before");     // Kitchens/Galley/Compact.mlt's; empty: none
    QTest::addColumn<QString>("into");          // the --to folder beneath the work folder

    QTest::newRow("groups, into an empty folder")
        << QStringList{"--all"} << QByteArray() << QString();
    QTest::newRow("-n, a design of two and a subgroup")
        << QStringList{"-n", "Kitchens/Galley/Compact", "Kitchens/Island"} << QByteArray()
        << QString();
    QTest::newRow("keep, over a file there")
        << QStringList{"--existing=keep", "Kitchens"} << QByteArray("mine") << QString();
    QTest::newRow("skip, over a file there")
        << QStringList{"--existing=skip", "Kitchens"} << QByteArray("mine") << QString();
    // The expected paths are gathered beneath the --to folder, so new/ and new/deeper/ themselves
    // must not be listed.
    QTest::newRow("into a folder not there yet")
        << QStringList{"Kitchens"} << QByteArray() << QStringLiteral("new/deeper");
}

// Every line is a path the export then makes, each once, a folder before what is in it, and
// nothing else is made; the dry run itself writes nothing.
void TestVelkExportExisting::dryRunListsWhatTheExportMakes()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, before);
    QFETCH(QString, into);

    const QString to = into.isEmpty() ? work->path() : work->filePath(into);
    if (!before.isEmpty()) {
        QVERIFY(QDir().mkpath(work->filePath(QStringLiteral("Kitchens/Galley"))));
        QVERIFY(writeFile(work->filePath(QStringLiteral("Kitchens/Galley/Compact.mlt")), before));
    }
    // Taken over the whole work folder rather than the --to folder, so that a dry run creating
    // new/deeper would be noticed too.
    const QStringList untouched = FolderTree::linesOf(work->path());
    const QStringList there = FolderTree::linesOf(to);
    QStringList dryArguments = arguments;
    // A row that already has -n tests the short form and gets no second option.
    if (!dryArguments.contains(QStringLiteral("-n")))
        dryArguments.prepend(QStringLiteral("--dry-run"));
    const VelkExportRun dry = velkExport(QStringList{"--store", store.path(), "export", "--to", to}
                                         + dryArguments);
    QCOMPARE(dry.status, 0);
    QCOMPARE(dry.err, QByteArray());
    QCOMPARE(FolderTree::linesOf(work->path()), untouched);

    QStringList listed = QString::fromUtf8(dry.out).split(QLatin1Char('\n'));
    // Each line ends in a newline, so the split leaves one empty string at the end. Output without
    // a final newline fails here.
    QCOMPARE(listed.takeLast(), QString());
    for (qsizetype i = 0; i < listed.size(); ++i) {
        const QString &path = listed[i];
        // Searching from -2 passes over a folder's own trailing slash: "Kitchens/Galley/" gives
        // "Kitchens/", and "Kitchens/" finds no slash, so -1 + 1 leaves an empty parent, meaning
        // top level.
        const QString parent = path.left(path.lastIndexOf(QLatin1Char('/'), -2) + 1);
        // Only earlier lines are searched, so a folder listed after its contents fails.
        QVERIFY2(parent.isEmpty() || listed.mid(0, i).contains(parent), qPrintable(path));
    }

    // Left in, -n would make this second run a dry one as well.
    arguments.removeAll(QStringLiteral("-n"));
    const VelkExportRun real = velkExport(QStringList{"--store", store.path(), "export", "--to", to}
                                          + arguments);
    QCOMPARE(real.status, 0);
    QStringList made; // what the export made or wrote
    for (const QString &line : FolderTree::linesOf(to)) {
        // A file counts if its line is new or its bytes changed; one left untouched by keep or
        // skip drops out. Folders count even if they were there before, so the dry run must list
        // those too.
        if (!there.contains(line) || line.endsWith(QLatin1Char('/')))
            made.append(line.section(QStringLiteral(" = "), 0, 0));
    }
    // Sorting comes after the parent check, which needs the printed order. A path listed twice
    // still fails, as the tree holds it once.
    listed.sort();
    QCOMPARE(listed, made);
}

QTEST_MAIN(TestVelkExportExisting)
#include "tst_velkexportexisting.moc"
