// velk-export --archive and ArchiveExportJob: the archive holds the tree that velk-export --to
// writes, read back with the tools its users extract with (bsdtar, tar), and leaves no archive
// when it is interrupted, cancelled or cannot be written.

#include "archiveexportjob.h"
#include "cataloguetree.h"
#include "designstore.h"
#include "dragpayload.h"
#include "exportfixture.h"
#include "foldertree.h"
#include "storesnapshot.h"
#include "storewriter.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using exportfixture::seededRecords;

struct Run
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// A command line run by the shell, with velk-export as "$V" and the tools' names in a UTF-8
// locale, as bsdtar needs to write names that are not ASCII.
Run shell(const QString &command)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("V"), QStringLiteral(VELK_EXPORT));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.remove(QStringLiteral("DISPLAY"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    if (!process.waitForFinished(60000))
        qFatal("the command did not finish: %s", qPrintable(command));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

QString quoted(const QString &path)
{
    QString inner = path;
    return QLatin1Char('\'') + inner.replace(QLatin1Char('\''), QLatin1String("'\\''"))
        + QLatin1Char('\'');
}

// Every file below root that is not a folder.
QStringList filesBelow(const QString &root)
{
    QStringList files;
    for (const QString &line : FolderTree::linesOf(root, FolderTree::Files::PathsOnly)) {
        if (!line.endsWith(QLatin1Char('/')))
            files.append(line);
    }
    return files;
}

} // namespace

// How an export is made to end.
enum class Ending { Complete, StoreChanged, Cancelled };
Q_DECLARE_METATYPE(Ending)

class TestArchiveExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void archiveHoldsTheFolderExport_data();
    void archiveHoldsTheFolderExport();
    void standardOutputIsATar();
    void refusedArchiveWritesNothing_data();
    void refusedArchiveWritesNothing();
    void interruptLeavesNoArchive();
    void archiveThatCannotBeWrittenIsNotLeft();
    void cancelledJobLeavesNothing();
    void outcomeTellsHowTheExportEnded_data();
    void outcomeTellsHowTheExportEnded();
    void linkWhereTheArchiveGoesIsReplaced_data();
    void linkWhereTheArchiveGoesIsReplaced();

private:
    QString storeArguments() const;
    void writeLargeStore();

    QTemporaryDir store;
    QTemporaryDir large;
    std::unique_ptr<QTemporaryDir> work;
};

void TestArchiveExport::initTestCase()
{
    QVERIFY(store.isValid());
    StoreWriter writer;
    int seed = 1;
    const auto add = [&](const QByteArray &group, const QByteArray &subgroup,
                         const QByteArray &name) {
        writer.addDesign(group, subgroup, name, seededRecords(seed, seed % 5 + 1));
        ++seed;
    };
    add("Kitchens", "Galley", "Compact");
    add("Kitchens", "Galley", "Pantry");
    add("Kitchens", "Galley", "Compact"); // a second design of one name
    add("Kitchens", "Island", "Bar");
    add("G\xe4rten", "Terrasse",
        "Gro\xdf"
        "e Terrasse");           // Latin-1 letters
    add("a/b", "c\\d", "e/\\f"); // separators inside names
    add("Offices", "", "");      // empty names
    writer.addIndexRecord("Offices", "Open", "No records", 0, 0);
    QVERIFY(writer.writeTo(store.path()));
}

void TestArchiveExport::init()
{
    work = std::make_unique<QTemporaryDir>();
    QVERIFY(work->isValid());
}

QString TestArchiveExport::storeArguments() const
{
    return QStringLiteral("--store ") + quoted(store.path());
}

void TestArchiveExport::archiveHoldsTheFolderExport_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("large"); // of the large store: megabytes of tar, many batches
    QTest::newRow("tar") << "designs.tar" << false;
    QTest::newRow("tar.gz") << "designs.tar.gz" << false;
    QTest::newRow("tar.xz") << "designs.tar.xz" << false;
    QTest::newRow("tar.zst") << "designs.tar.zst" << false;
    QTest::newRow("zip") << "designs.zip" << false;
    QTest::newRow("tar.gz of many members") << "designs.tar.gz" << true;
}

// Extracted with bsdtar, the archive is the tree velk-export --to writes, with the same names,
// numbering and bytes; its files are 0644 and of the export's time.
void TestArchiveExport::archiveHoldsTheFolderExport()
{
    QFETCH(QString, name);
    QFETCH(bool, large);
    if (large)
        writeLargeStore();
    const QString storeOption = QStringLiteral("--store ")
        + quoted(large ? this->large.path() : store.path());
    const QString folder = work->filePath(QStringLiteral("folder"));
    const QString extracted = work->filePath(QStringLiteral("extracted"));
    const QString archive = work->filePath(name);
    QVERIFY(QDir().mkpath(folder) && QDir().mkpath(extracted));
    QCOMPARE(shell(
                 QStringLiteral("\"$V\" %1 export --to %2 --all").arg(storeOption, quoted(folder)))
                 .status,
             0);
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const Run exported = shell(
        QStringLiteral("\"$V\" %1 export --archive %2 --all").arg(storeOption, quoted(archive)));
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    QCOMPARE(exported.status, 0);
    QCOMPARE(exported.out, QByteArray());
    const Run extraction = shell(
        QStringLiteral("cd %1 && bsdtar -xpf %2").arg(quoted(extracted), quoted(archive)));
    QCOMPARE(extraction.err, QByteArray());
    QCOMPARE(extraction.status, 0);

    QCOMPARE(FolderTree::linesOf(extracted, FolderTree::Files::WithDigest),
             FolderTree::linesOf(folder, FolderTree::Files::WithDigest));
    const QStringList files = filesBelow(extracted);
    QVERIFY(files.size() >= 7);
    for (const QString &file : files) {
        struct stat status;
        QCOMPARE(::lstat(QFile::encodeName(extracted + QLatin1Char('/') + file).constData(),
                         &status),
                 0);
        QCOMPARE(status.st_mode & 07777, mode_t(0644));
        const qint64 modified = status.st_mtim.tv_sec;
        QVERIFY2(modified >= before - 2 && modified <= after + 1, qPrintable(file));
    }
    QCOMPARE(QDir(work->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{name, "extracted", "folder"}));
}

// --archive - is a tar on standard output, for a pipe into tar -x.
void TestArchiveExport::standardOutputIsATar()
{
    const QString folder = work->filePath(QStringLiteral("folder"));
    const QString extracted = work->filePath(QStringLiteral("extracted"));
    QVERIFY(QDir().mkpath(folder) && QDir().mkpath(extracted));
    QCOMPARE(shell(QStringLiteral("\"$V\" %1 export --to %2 Kitchens Offices")
                       .arg(storeArguments(), quoted(folder)))
                 .status,
             0);
    const Run piped = shell(
        QStringLiteral("set -e; \"$V\" %1 export --archive - Kitchens Offices | (cd %2 "
                       "&& tar -x)")
            .arg(storeArguments(), quoted(extracted)));
    QCOMPARE(piped.err, QByteArray());
    QCOMPARE(piped.status, 0);
    QCOMPARE(FolderTree::linesOf(extracted), FolderTree::linesOf(folder));
}

void TestArchiveExport::refusedArchiveWritesNothing_data()
{
    QTest::addColumn<QString>("arguments"); // after export; %1 is the work folder
    QTest::newRow("a name of no archive format") << "--archive %1/designs.rar --all";
    QTest::newRow("a folder that is not there") << "--archive %1/missing/designs.tar --all";
    QTest::newRow("a name that is a folder") << "--archive %1/folder.tar --all";
    QTest::newRow("both --to and --archive") << "--to %1 --archive %1/designs.tar --all";
    QTest::newRow("an item that is not there") << "--archive %1/designs.tar Nowhere";
}

// A usage error is status 2 and writes nothing.
void TestArchiveExport::refusedArchiveWritesNothing()
{
    QFETCH(QString, arguments);
    QVERIFY(QDir().mkpath(work->filePath(QStringLiteral("folder.tar"))));
    const Run refused = shell(QStringLiteral("\"$V\" %1 export ").arg(storeArguments())
                              + arguments.arg(quoted(work->path())));
    QCOMPARE(refused.status, 2);
    QVERIFY(!refused.err.isEmpty());
    QCOMPARE(FolderTree::linesOf(work->path()), QStringList{"folder.tar/"});
}

void TestArchiveExport::writeLargeStore()
{
    if (QFile::exists(large.filePath(QStringLiteral("designs.idx"))))
        return;
    StoreWriter writer;
    const QList<ComponentRecord> records = seededRecords(3, 100);
    for (int i = 0; i < 20000; ++i)
        writer.addDesign("Big", "Sub" + QByteArray::number(i / 500), "D" + QByteArray::number(i),
                         records);
    QVERIFY(writer.writeTo(large.path()));
}

// SIGINT while the archive is written: velk-export stops with 130 and leaves no archive and
// no part file. The process is stopped once its part file holds bytes, so that the signal comes
// in the middle of the export however busy the machine is.
void TestArchiveExport::interruptLeavesNoArchive()
{
    writeLargeStore();
    QProcess process;
    process.start(QStringLiteral(VELK_EXPORT),
                  {"--store", large.path(), "export", "--archive",
                   work->filePath(QStringLiteral("big.tar")), "--all"});
    QVERIFY(process.waitForStarted());
    const auto partFileHoldsBytes = [&] {
        const QFileInfoList entries = QDir(work->path())
                                          .entryInfoList({QStringLiteral(".velk-*.part")},
                                                         QDir::Files | QDir::Hidden);
        return !entries.isEmpty() && entries.first().size() > 0;
    };
    QDeadlineTimer deadline(30000);
    while (!partFileHoldsBytes() && !deadline.hasExpired())
        QThread::usleep(200);
    ::kill(pid_t(process.processId()), SIGSTOP);
    QVERIFY(partFileHoldsBytes());
    ::kill(pid_t(process.processId()), SIGINT);
    ::kill(pid_t(process.processId()), SIGCONT);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 130);
    QVERIFY(process.readAllStandardError().contains("no archive was written"));
    QCOMPARE(FolderTree::linesOf(work->path()), QStringList());
}

// A write that fails (here past the file size limit, which holds for root too) fails the
// export with the archive's name and reason, and leaves the archive that was there before.
void TestArchiveExport::archiveThatCannotBeWrittenIsNotLeft()
{
    writeLargeStore();
    const QString archive = work->filePath(QStringLiteral("big.tar"));
    {
        QFile old(archive);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    }
    // ulimit -f counts blocks of 512 bytes; an ignored SIGXFSZ makes the write fail with EFBIG.
    const Run limited = shell(QStringLiteral("trap '' XFSZ; ulimit -f 256; exec \"$V\" --store %1 "
                                             "export --archive %2 --all")
                                  .arg(quoted(large.path()), quoted(archive)));
    QCOMPARE(limited.status, 1);
    QVERIFY2(limited.err.contains(QFile::encodeName(archive) + ": File too large"),
             limited.err.constData());
    QCOMPARE(FolderTree::linesOf(work->path()),
             QStringList{FolderTree::fileLine("big.tar", "old")});
}

// A job cancelled before it put its archive in place leaves nothing: not its part file, and not
// a change to the archive that was there.
void TestArchiveExport::cancelledJobLeavesNothing()
{
    const DesignStore designStore(store.path());
    const StoreSnapshot snapshot = StoreSnapshot::of(designStore);
    CatalogueTree tree;
    QVERIFY(tree.read(designStore.indexPath()));
    DragPayload payload;
    for (const CatalogueTree::Node &group : tree.groups())
        payload.writeItem(&group, [](const QString &) {});
    const QString archive = work->filePath(QStringLiteral("designs.tar.gz"));
    {
        QFile old(archive);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    }

    ArchiveExportJob job(ExportRequest(snapshot, payload.toBytes(), archive));
    job.cancel();
    QVERIFY(!job.run());
    QVERIFY(job.wasCancelled());
    QCOMPARE(job.designsExported(), 0);
    QCOMPARE(FolderTree::linesOf(work->path()),
             QStringList{FolderTree::fileLine("designs.tar.gz", "old")});

    // The same job, not cancelled, exports them all.
    ArchiveExportJob again(ExportRequest(snapshot, payload.toBytes(), archive));
    QVERIFY(again.run());
    QCOMPARE(again.designsExported(), again.designsPlanned());
    QVERIFY(again.designsPlanned() >= 7);
}

void TestArchiveExport::outcomeTellsHowTheExportEnded_data()
{
    QTest::addColumn<Ending>("ending");
    QTest::newRow("complete") << Ending::Complete;
    QTest::newRow("store changed before the export") << Ending::StoreChanged;
    QTest::newRow("cancelled") << Ending::Cancelled;
}

// The outcome, which the window and velk-export tell the user from, says how the export ended:
// a store that changed is not taken for a cancel, and an archive skips no design.
void TestArchiveExport::outcomeTellsHowTheExportEnded()
{
    QFETCH(Ending, ending);
    const QString storeFolder = work->filePath(QStringLiteral("store"));
    StoreWriter writer;
    const qint64 offset = writer.addDesign("G", "S", "Door", seededRecords(1, 3));
    QVERIFY(writer.writeTo(storeFolder));
    const StoreSnapshot snapshot = StoreSnapshot::of(DesignStore(storeFolder));
    if (ending == Ending::StoreChanged) {
        writer.addDesign("G", "S", "Rose", seededRecords(2, 4));
        QVERIFY(writer.writeTo(storeFolder));
    }
    DragPayload payload;
    payload.writeDesign(QStringLiteral("Door"), 3, offset);

    ArchiveExportJob job(
        ExportRequest(snapshot, payload.toBytes(), work->filePath(QStringLiteral("d.tar"))));
    if (ending == Ending::Cancelled)
        job.cancel();
    QCOMPARE(job.run(), ending == Ending::Complete);
    const ExportOutcome outcome = job.outcome();
    QCOMPARE(outcome.storeChanged, ending == Ending::StoreChanged);
    QCOMPARE(outcome.cancelled, ending == Ending::Cancelled);
    QCOMPARE(outcome.skipped, 0);
    QCOMPARE(outcome.exported, ending == Ending::Complete ? 1 : 0);
    QCOMPARE(outcome.failures, QList<ExportFailure>());
}

void TestArchiveExport::linkWhereTheArchiveGoesIsReplaced_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("a link to a file") << true;
    QTest::newRow("a link to nothing") << false;
}

// A symbolic link where the archive goes is replaced by the archive; what it points to is not
// written.
void TestArchiveExport::linkWhereTheArchiveGoesIsReplaced()
{
    QFETCH(bool, targetExists);
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("target.tar"));
    if (targetExists) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("mine") == 4);
    }
    const QString archive = work->filePath(QStringLiteral("designs.tar"));
    QVERIFY(QFile::link(target, archive));
    QCOMPARE(shell(QStringLiteral("\"$V\" %1 export --archive %2 Kitchens")
                       .arg(storeArguments(), quoted(archive)))
                 .status,
             0);
    const QStringList expected = targetExists
        ? QStringList{FolderTree::fileLine("target.tar", "mine")}
        : QStringList();
    QCOMPARE(FolderTree::linesOf(elsewhere.path()), expected);
    QVERIFY(!QFileInfo(archive).isSymLink());
    const Run listing = shell(QStringLiteral("bsdtar -tf %1").arg(quoted(archive)));
    QCOMPARE(listing.status, 0);
    QVERIFY(listing.out.contains("Kitchens/Galley/Compact (2).mlt"));
}

QTEST_GUILESS_MAIN(TestArchiveExport)
#include "tst_archiveexport.moc"
