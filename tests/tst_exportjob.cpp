// The export job on its own and under the folder view: parallel writers agree with one writer,
// a cancel keeps only complete files, a file that cannot be written fails its design alone and
// says why, no symbolic link is written through, numbering and nesting hold at scale, a drop
// holds a few open handles however many folders it makes, and designs of many records keep the
// calling thread's events going. (Names on file systems that fold case: tst_exportjobfolding;
// replacing earlier files: tst_exportjobreplace.)

#include "designstore.h"
#include "dirmodel.h"
#include "dirview.h"
#include "exportjobfixture.h"
#include "exportnotice.h"
#include "exportplan.h"
#include "exportrunner.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QDropEvent>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <climits>
#include <functional>
#include <limits>
#include <thread>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace exportjobfixture;

namespace {

// With this many files or more the job runs 8 writers (64 files each), where it may.
constexpr int ParallelFiles = 8 * 64;

const QString FileNameTooLong = qt_error_string(ENAMETOOLONG);
const QString CutShort = QStringLiteral("the design's records are cut short in designs.bin");
const QString SymbolicLink = QStringLiteral("is a symbolic link");

enum class Fault { None, FolderAtFile, FullDisk };

} // namespace

Q_DECLARE_METATYPE(Fault)

class TestExportJob : public QObject, private ExportJobFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void parallelAndSingleWriterAgree_data();
    void parallelAndSingleWriterAgree();
    void cancelKeepsCompleteFiles_data();
    void cancelKeepsCompleteFiles();
    void cancelledDropNoticesCount();
    void failingFileFailsItsDesignAlone_data();
    void failingFileFailsItsDesignAlone();
    void plannedFolderSwappedForALink();
    void noWritingThroughSymbolicLinks_data();
    void noWritingThroughSymbolicLinks();
    void manyDesignsOfOneName();
    void fewDesignsOfManyRecordsKeepEventsGoing();
    void startAnnouncesTheEndOnce_data();
    void startAnnouncesTheEndOnce();
    void moreFoldersThanOpenHandles_data();
    void moreFoldersThanOpenHandles();
    void deepForeignNesting();

private:
    // 4000 designs of many records in 40 folders: long enough to cancel on the way.
    Drop heavyDrop() const;

    QStringList fullHeavyTree; // a whole drop of heavyDrop()
};

void TestExportJob::initTestCase()
{
    QVERIFY(writeStore());
    QTemporaryDir full;
    QVERIFY(QDir(full.path()).mkdir(QStringLiteral("drop")));
    const Drop drop = heavyDrop();
    QVERIFY(run(drop.bytes(), ExportJob::defaultMaxWriters(), nullptr,
                full.filePath(QStringLiteral("drop"))));
    fullHeavyTree = linkAwareTreeOf(full.filePath(QStringLiteral("drop")));
    QCOMPARE(fullHeavyTree, drop.sortedTree());
}

void TestExportJob::init()
{
    QVERIFY(makeWorkFolder());
}

void TestExportJob::cleanup()
{
    removeWorkFolder();
}

Drop TestExportJob::heavyDrop() const
{
    Drop drop;
    for (int f = 0; f < 40; ++f) {
        drop.top();
        drop.enter(QStringLiteral("F%1").arg(f));
        for (int d = 0; d < 100; ++d)
            addHeavy(drop, QStringLiteral("D%1").arg(d), (f + d) % HeavyDesigns);
    }
    return drop;
}

void TestExportJob::parallelAndSingleWriterAgree_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QList<ExportFailure>>("failures");

    {
        // Names repeated in a folder, in a folder entered again, and the numbered name given
        // as a design's own name before the numbering reaches it.
        Drop drop;
        addLight(drop, QStringLiteral("Untitled"), 0);
        addLight(drop, QStringLiteral("Untitled (2)"), 1);
        addLight(drop, QStringLiteral("Untitled"), 2, QStringLiteral("Untitled (3).mlt"));
        for (int round = 0; round < 2; ++round) {
            for (int f = 0; f < 4; ++f) {
                drop.top();
                drop.enter(QStringLiteral("F%1").arg(f));
                for (int d = 0; d < 80; ++d) {
                    const int copy = round * 8 + d / 10 + 1;
                    const QString name = QStringLiteral("Name %1").arg(d % 10);
                    addLight(drop, name, (f * 80 + d + round) % LightDesigns,
                             copy == 1 ? QString()
                                       : QStringLiteral("%1 (%2).mlt").arg(name).arg(copy));
                }
            }
        }
        QTest::newRow("repeated names") << drop.bytes() << drop.sortedTree() << drop.failures;
    }
    {
        // End-of-folder entries that go back up one level and past the top, and a group given
        // twice whose subgroups then number their designs on.
        Drop drop;
        for (int round = 0; round < 2; ++round) {
            drop.top();
            drop.enter(QStringLiteral("Group"));
            for (int s = 0; s < 3; ++s) {
                drop.enter(QStringLiteral("Sub%1").arg(s));
                for (int d = 0; d < 100; ++d) {
                    addLight(drop, QStringLiteral("D%1").arg(d), (s + d) % LightDesigns,
                             round ? QStringLiteral("D%1 (2).mlt").arg(d) : QString());
                }
                drop.leave();
            }
            drop.leave();
            drop.payload->writeEndOfFolder(); // one too many: back at the top
            for (int d = 0; d < 10; ++d) {
                addLight(drop, QStringLiteral("Top%1").arg(d), d,
                         round ? QStringLiteral("Top%1 (2).mlt").arg(d) : QString());
            }
        }
        QTest::newRow("end-of-folder entries")
            << drop.bytes() << drop.sortedTree() << drop.failures;
    }
    {
        // Failures of planning and of writing among designs that are written.
        Drop drop;
        // A name too long for a file is shortened to fit, with ".mlt" or alone.
        const QString longName(300, QLatin1Char('n'));
        const QString fittedName(251, QLatin1Char('n'));
        for (int f = 0; f < 6; ++f) {
            drop.top();
            drop.enter(QStringLiteral("F%1").arg(f));
            for (int d = 0; d < 100; ++d) {
                if (d == 50 && f == 1) {
                    drop.payload->writeDesign(QStringLiteral("Cut"), 1, dataSize - 10);
                    drop.fails(QStringLiteral("Cut"), CutShort);
                } else if (d == 50 && f == 2) {
                    drop.payload->writeDesign(QStringLiteral("Endless"), INT_MAX, light[3].offset);
                    drop.fails(QStringLiteral("Endless"), CutShort);
                } else if (d == 50 && f == 3) {
                    addLight(drop, longName, 3, fittedName + QStringLiteral(".mlt"));
                } else if (d == 50 && f == 4) {
                    drop.payload->writeDesign(QStringLiteral("Nowhere"), 1, -24);
                    drop.fails(QStringLiteral("Nowhere"), CutShort);
                } else if (d == 50 && f == 5) {
                    // So far on that the read would end past the largest offset there is.
                    drop.payload->writeDesign(QStringLiteral("Far"), 2,
                                              std::numeric_limits<qint64>::max() - 30);
                    drop.fails(QStringLiteral("Far"), CutShort);
                } else {
                    addLight(drop, QStringLiteral("D%1").arg(d), (f + d) % LightDesigns);
                }
            }
        }
        drop.top();
        drop.payload->writeFolder(longName);
        drop.folder = QString(255, QLatin1Char('n')) + QLatin1Char('/');
        drop.tree.append(drop.folder);
        drop.enter(QStringLiteral("Below it"));
        addLight(drop, QStringLiteral("In the long folder"), 0);
        drop.top();
        drop.enter(QStringLiteral("Last"));
        addLight(drop, QStringLiteral("D"), 5);
        QTest::newRow("failures in the middle")
            << drop.bytes() << drop.sortedTree() << drop.failures;
    }
    {
        Drop drop;
        drop.enter(QStringLiteral("Small"));
        addLight(drop, QStringLiteral("A"), 1);
        addLight(drop, QStringLiteral("A"), 2, QStringLiteral("A (2).mlt"));
        drop.payload->writeDesign(QStringLiteral("Cut"), 1, dataSize - 10);
        drop.fails(QStringLiteral("Cut"), CutShort);
        addLight(drop, QStringLiteral("B"), 3);
        QVERIFY(drop.bytes().size() < 2048);
        QTest::newRow("small payload, on the calling thread")
            << drop.bytes() << drop.sortedTree() << drop.failures;
    }
}

// Eight writers write the same tree, byte for byte, and report the same failures in the same
// (payload) order as one.
void TestExportJob::parallelAndSingleWriterAgree()
{
    QFETCH(QByteArray, payload);
    QFETCH(QStringList, tree);
    QFETCH(QList<ExportFailure>, failures);

    QStringList trees[2];
    QList<ExportFailure> reported[2];
    const int writers[2] = {1, 8};
    for (int i = 0; i < 2; ++i) {
        const QString into = work->filePath(QStringLiteral("drop%1").arg(writers[i]));
        QVERIFY(QDir().mkdir(into));
        QCOMPARE(run(payload, writers[i], &reported[i], into), failures.isEmpty());
        trees[i] = linkAwareTreeOf(into);
    }
    QCOMPARE(trees[1], trees[0]);
    QCOMPARE(reported[1], reported[0]);
    QCOMPARE(trees[0], tree);
    QCOMPARE(reported[0], failures);
    if (payload.size() > 2048)
        QVERIFY(fileCount(tree) >= ParallelFiles);
}

void TestExportJob::cancelKeepsCompleteFiles_data()
{
    QTest::addColumn<bool>("fromAnotherThread");
    QTest::newRow("from the progress signal") << false;
    QTest::newRow("from another thread, once files appear") << true;
}

// A cancel lets the writers finish the files they are on: every .mlt there is the whole file a
// full drop writes, no part file is left, the folders planned are made, and the job says how
// far it came.
void TestExportJob::cancelKeepsCompleteFiles()
{
    QFETCH(bool, fromAnotherThread);

    ExportJob job(designsPath(), dropFolder(), heavyDrop().bytes());
    std::atomic<bool> over{false};
    std::thread canceller;
    if (fromAnotherThread) {
        canceller = std::thread([&] {
            const QString folder = dropFolder() + QStringLiteral("/F0");
            while (!over && namesIn(folder).size() < 20)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            job.cancel();
        });
    } else {
        // The first progress comes 100 ms after the start, by when many writers may have
        // written all 4000 designs: two leave most of them to cancel.
        job.setMaxWriters(2);
        connect(&job, &ExportJob::progressed, &job, [&job](int done, int) {
            if (done > 0)
                job.cancel();
        });
    }
    const bool exported = job.run();
    over = true;
    if (canceller.joinable())
        canceller.join();

    QVERIFY(!exported);
    QVERIFY(job.wasCancelled());
    QCOMPARE(job.failures(), QList<ExportFailure>());
    QCOMPARE(job.designsPlanned(), 4000);
    QVERIFY2(job.designsExported() > 0 && job.designsExported() < 4000,
             qPrintable(QString::number(job.designsExported())));
    const QStringList tree = linkAwareTreeOf(dropFolder());
    QCOMPARE(strayEntries(tree), QStringList());
    QCOMPARE(fileCount(tree), job.designsExported());
    for (const QString &line : tree)
        QVERIFY2(fullHeavyTree.contains(line), qPrintable(line));
    for (int f = 0; f < 40; ++f)
        QVERIFY(tree.contains(QStringLiteral("F%1/").arg(f)));
}

// A drop on the folder view that is cancelled warns of nothing: a notice over the folder view
// says how many designs of how many were exported.
void TestExportJob::cancelledDropNoticesCount()
{
    QWidget window;
    auto *view = new DirView(&window);
    (new QVBoxLayout(&window))->addWidget(view);
    window.resize(640, 480);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *model = qobject_cast<DirModel *>(view->QTreeView::model());
    QVERIFY(model);
    view->setStore(StoreSnapshot::of(DesignStore(storeFolder())));
    auto *runner = new ExportRunner(&window);
    view->setExportRunner(runner);
    ExportOutcome outcome;
    connect(runner, &ExportRunner::finished, this,
            [&](const ExportOutcome &ended) { outcome = ended; });
    // Cancel, as the user would, once designs are written: as soon as the first file is on
    // disk. Waiting for the progress shown instead raced the writers, which can write all 4000
    // designs before the first progress tick.
    const QString folder = dropFolder();
    QTimer canceller;
    connect(&canceller, &QTimer::timeout, this, [&] {
        QProgressDialog *dialog = window.findChild<QProgressDialog *>();
        if (!dialog)
            return;
        QDirIterator written(folder, {QStringLiteral("*.mlt")}, QDir::Files,
                             QDirIterator::Subdirectories);
        if (written.hasNext()) {
            dialog->findChild<QPushButton *>()->click();
            canceller.stop();
        }
    });
    canceller.start(0);

    // The model lists folders as it learns of them and moves rows as it sorts them.
    QModelIndex target;
    QTRY_VERIFY([&] {
        target = model->index(folder);
        view->scrollTo(target);
        const QRect row = view->visualRect(target);
        return view->viewport()->rect().contains(row) && view->indexAt(row.center()) == target;
    }());
    const QPoint pos = view->visualRect(target).center();
    QMimeData data;
    data.setData(DragPayload::mimeType, heavyDrop().bytes());
    QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &enter);
    QDragMoveEvent move(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &move);
    QDropEvent drop(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &drop);
    QVERIFY(drop.isAccepted());

    const int exported = fileCount(linkAwareTreeOf(folder));
    QVERIFY2(exported > 0 && exported < 4000, qPrintable(QString::number(exported)));
    QVERIFY(outcome.cancelled);
    QVERIFY(window.findChildren<QMessageBox *>().isEmpty());
    const ExportNotice *notice = view->viewport()->findChild<ExportNotice *>();
    QVERIFY(notice);
    QCOMPARE(notice->text(),
             QStringLiteral("Export cancelled: %1 of %2 designs exported")
                 .arg(QLocale().toString(exported), QLocale().toString(4000)));
}

void TestExportJob::failingFileFailsItsDesignAlone_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QList<ExportFailure>>("failures");

    // 600 designs in six folders; the one in the middle, or all of F3 on a full disk, fails.
    const auto make = [this](const std::function<bool(Drop &, int, int)> &special) {
        Drop drop;
        for (int f = 0; f < 6; ++f) {
            drop.top();
            drop.enter(QStringLiteral("F%1").arg(f));
            for (int d = 0; d < 100; ++d) {
                if (!special(drop, f, d))
                    addLight(drop, QStringLiteral("D%1").arg(d), (f + d) % LightDesigns);
            }
        }
        return drop;
    };
    {
        Drop drop = make([&](Drop &drop, int f, int d) {
            if (f != 3 || d != 50)
                return false;
            drop.payload->writeDesign(QStringLiteral("Blocked"), light[1].recordCount,
                                      light[1].offset);
            drop.fails(QStringLiteral("Blocked"), qt_error_string(EISDIR));
            return true;
        });
        drop.tree.append(QStringLiteral("F3/Blocked.mlt/"));
        QTest::newRow("a folder where the file must go")
            << Fault::FolderAtFile << drop.bytes() << drop.sortedTree() << drop.failures;
    }
    {
        const Drop drop = make([&](Drop &drop, int f, int d) {
            if (f != 3 || d != 50)
                return false;
            drop.payload->writeDesign(QStringLiteral("Cut"), 2, dataSize - 30);
            drop.fails(QStringLiteral("Cut"), CutShort);
            return true;
        });
        QTest::newRow("records cut short")
            << Fault::None << drop.bytes() << drop.sortedTree() << drop.failures;
    }
    {
        Drop drop = make([&](Drop &drop, int f, int d) {
            if (f != 3)
                return false;
            const StoredDesign &design = light[size_t(d % LightDesigns)];
            drop.payload->writeDesign(QStringLiteral("D%1").arg(d), design.recordCount,
                                      design.offset);
            drop.fails(QStringLiteral("D%1").arg(d), qt_error_string(ENOSPC));
            return true;
        });
        drop.tree.append(QStringLiteral("F3/filler = ") + sha1(QByteArray(64 * 1024, 'f')));
        QTest::newRow("full disk")
            << Fault::FullDisk << drop.bytes() << drop.sortedTree() << drop.failures;
    }
}

// When a writer cannot write a file, that design fails with the file system's reason; every
// other design is written, on the other writers too, and nothing else is left.
void TestExportJob::failingFileFailsItsDesignAlone()
{
    QFETCH(Fault, fault);
    QFETCH(QByteArray, payload);
    QFETCH(QStringList, tree);
    QFETCH(QList<ExportFailure>, failures);

    const QString f3 = dropFolder() + QStringLiteral("/F3");
    QVERIFY(QDir().mkdir(f3));
    // Unmounts the full disk before the work folder goes, however the test ends.
    struct Unmount
    {
        QString path;
        ~Unmount()
        {
            if (!path.isEmpty())
                ::umount2(QFile::encodeName(path).constData(), MNT_DETACH);
        }
    } unmount;
    if (fault == Fault::FolderAtFile)
        QVERIFY(QDir().mkdir(f3 + QStringLiteral("/Blocked.mlt")));
    if (fault == Fault::FullDisk) {
        if (::geteuid() != 0)
            QSKIP("mounting a small file system needs root");
        QVERIFY2(::mount("tmpfs", QFile::encodeName(f3).constData(), "tmpfs", 0, "size=64k") == 0,
                 qPrintable(qt_error_string(errno)));
        unmount.path = f3;
        QVERIFY(writeFile(f3 + QStringLiteral("/filler"), QByteArray(64 * 1024, 'f')));
        QVERIFY(!writeFile(f3 + QStringLiteral("/more"), "x"));
        QVERIFY(QFile::remove(f3 + QStringLiteral("/more")));
    }

    QList<ExportFailure> reported;
    QVERIFY(!run(payload, 8, &reported));
    QCOMPARE(reported, failures);
    QCOMPARE(linkAwareTreeOf(dropFolder()), tree);
}

// A planned folder that a link has taken the place of by the time its files are written: the
// writers open it again from the drop folder, and the link is not followed.
void TestExportJob::plannedFolderSwappedForALink()
{
    DragPayload payload;
    payload.writeFolder(QStringLiteral("G"));
    payload.writeFolder(QStringLiteral("S"));
    payload.writeDesign(QStringLiteral("D"), light[0].recordCount, light[0].offset);
    const int drop = ::open(QFile::encodeName(dropFolder()).constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(drop >= 0);
    ExportPlan plan(drop, QFile::encodeName(dropFolder()).size());
    DragPayload reader(payloadBytes(payload));
    plan.make(reader, std::atomic<bool>(false));
    QCOMPARE(plan.files().size(), size_t(1));

    const QString outside = work->filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(outside + QStringLiteral("/S")));
    QVERIFY(
        QDir().rename(dropFolder() + QStringLiteral("/G"), work->filePath(QStringLiteral("G"))));
    QVERIFY(QFile::link(outside, dropFolder() + QStringLiteral("/G")));
    QString failure;
    QCOMPARE(plan.openFolder(plan.files()[0].folder, failure), -1);
    QCOMPARE(failure, SymbolicLink);
    ::close(drop);
}

void TestExportJob::noWritingThroughSymbolicLinks_data()
{
    QTest::addColumn<QStringList>("links"); // "path -> target", below the work folder
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QStringList>("tree"); // below the work folder, "drop/" and "outside/" in it
    QTest::addColumn<QList<ExportFailure>>("failures");

    // Outside the drop folder: a folder with a file that a link may point at.
    const QString kept = QStringLiteral("outside/keep.mlt = ") + sha1("kept");
    const QStringList outside{QStringLiteral("outside/"), kept};
    const auto row = [&](const char *name, const QStringList &links, Drop &drop) {
        QStringList tree = outside + links;
        for (const QString &line : drop.tree)
            tree.append(QStringLiteral("drop/") + line);
        tree.append(QStringLiteral("drop/"));
        tree.removeDuplicates();
        tree.sort();
        QTest::newRow(name) << links << drop.bytes() << tree << drop.failures;
    };
    {
        // A design after the link's designs goes to the top only after an end-of-folder entry.
        Drop drop;
        drop.payload->writeFolder(QStringLiteral("Kitchens"));
        drop.payload->writeDesign(QStringLiteral("A"), 1, light[3].offset);
        drop.payload->writeEndOfFolder();
        addLight(drop, QStringLiteral("B"), 2);
        drop.payload->writeFolder(QStringLiteral("Kitchens"));
        drop.payload->writeFolder(QStringLiteral("Galley"));
        drop.payload->writeDesign(QStringLiteral("C"), 1, light[3].offset);
        drop.fails(QStringLiteral("Kitchens"), SymbolicLink);
        drop.fails(QStringLiteral("A"), SymbolicLink);
        drop.fails(QStringLiteral("Kitchens"), SymbolicLink);
        drop.fails(QStringLiteral("Galley"), SymbolicLink);
        drop.fails(QStringLiteral("C"), SymbolicLink);
        row("link to a folder outside, where a folder must go",
            {QStringLiteral("drop/Kitchens -> ../outside")}, drop);
    }
    {
        Drop drop;
        drop.enter(QStringLiteral("Kitchens"));
        drop.payload->writeFolder(QStringLiteral("Galley"));
        drop.payload->writeDesign(QStringLiteral("A"), 1, light[3].offset);
        drop.fails(QStringLiteral("Galley"), SymbolicLink);
        drop.fails(QStringLiteral("A"), SymbolicLink);
        row("link deeper down, where a subfolder must go",
            {QStringLiteral("drop/Kitchens/Galley -> ../../outside")}, drop);
    }
    {
        Drop drop;
        drop.payload->writeFolder(QStringLiteral("Kitchens"));
        drop.payload->writeDesign(QStringLiteral("A"), 1, light[3].offset);
        drop.fails(QStringLiteral("Kitchens"), SymbolicLink);
        drop.fails(QStringLiteral("A"), SymbolicLink);
        row("dangling link where a folder must go",
            {QStringLiteral("drop/Kitchens -> ../outside/missing")}, drop);
    }
    {
        // Real/A first, then Alias/A, which would replace it through the link.
        Drop drop;
        drop.enter(QStringLiteral("Real"));
        addLight(drop, QStringLiteral("A"), 1);
        drop.top();
        drop.payload->writeFolder(QStringLiteral("Alias"));
        drop.payload->writeDesign(QStringLiteral("A"), light[2].recordCount, light[2].offset);
        drop.fails(QStringLiteral("Alias"), SymbolicLink);
        drop.fails(QStringLiteral("A"), SymbolicLink);
        row("Alias -> Real, both dragged", {QStringLiteral("drop/Alias -> Real")}, drop);
    }
    for (const char *target : {"../outside/keep.mlt", "../outside/missing.mlt", "../outside"}) {
        // The link itself gives way to the file.
        Drop drop;
        addLight(drop, QStringLiteral("A"), 1);
        const QByteArray name = QByteArray("link to ") + target + ", where a .mlt must go";
        QTest::newRow(name.constData())
            << QStringList{QStringLiteral("drop/A.mlt -> ") + QLatin1String(target)} << drop.bytes()
            << QStringList{QStringLiteral("drop/"),
                           QStringLiteral("drop/A.mlt = ") + sha1(lightMlt[1]),
                           QStringLiteral("outside/"), kept}
            << QList<ExportFailure>();
    }
}

// No folder or file of a drop is made or written through a symbolic link: nothing outside the
// drop folder changes, and every design meant for a link's folder fails, saying so.
void TestExportJob::noWritingThroughSymbolicLinks()
{
    QFETCH(QStringList, links);
    QFETCH(QByteArray, payload);
    QFETCH(QStringList, tree);
    QFETCH(QList<ExportFailure>, failures);

    QVERIFY(QDir(work->path()).mkdir(QStringLiteral("outside")));
    QVERIFY(writeFile(work->filePath(QStringLiteral("outside/keep.mlt")), "kept"));
    for (const QString &link : links) {
        const QString path = work->filePath(link.section(QStringLiteral(" -> "), 0, 0));
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(::symlink(QFile::encodeName(link.section(QStringLiteral(" -> "), 1)).constData(),
                          QFile::encodeName(path).constData())
                == 0);
    }

    QList<ExportFailure> reported;
    QCOMPARE(run(payload, 8, &reported), failures.isEmpty());
    QCOMPARE(reported, failures);
    QCOMPARE(linkAwareTreeOf(work->path()), tree);
}

// 20000 designs of one name in one subgroup: every number from " (2)" to " (20000)" is taken
// once. (How the time grows with the count is measured by velk-exportscaling.)
void TestExportJob::manyDesignsOfOneName()
{
    constexpr int Count = 20000;
    DragPayload payload;
    payload.writeFolder(QStringLiteral("Group"));
    payload.writeFolder(QStringLiteral("Subgroup"));
    for (int i = 0; i < Count; ++i)
        payload.writeDesign(QStringLiteral("Untitled"), light[0].recordCount, light[0].offset);
    QVERIFY(run(payloadBytes(payload), ExportJob::defaultMaxWriters()));

    QStringList expected{QStringLiteral("Untitled.mlt")};
    for (int i = 2; i <= Count; ++i)
        expected.append(QStringLiteral("Untitled (%1).mlt").arg(i));
    expected.sort();
    QStringList names = namesIn(dropFolder() + QStringLiteral("/Group/Subgroup"));
    names.sort();
    QCOMPARE(names, expected);
}

// A small payload of designs of many records: the calling thread's events go on while they
// are exported (a timer due at once fires during run()), where a few small designs are
// exported on the calling thread alone.
void TestExportJob::fewDesignsOfManyRecordsKeepEventsGoing()
{
    // 1 when the timer fired during the export, 0 when not, -1 when the export failed.
    const auto eventsDuringRun = [this](int designs) {
        Drop drop;
        drop.enter(QStringLiteral("Heavy"));
        for (int i = 0; i < designs; ++i)
            addHeavy(drop, QStringLiteral("H%1").arg(i), i);
        bool fired = false;
        QTimer::singleShot(0, this, [&fired] { fired = true; });
        ExportJob job(designsPath(), dropFolder(), drop.bytes());
        const bool exported = job.run();
        const bool firedDuringRun = fired;
        QTest::qWait(1); // the timer is done with before fired goes out of scope
        return exported ? int(firedDuringRun) : -1;
    };
    QCOMPARE(eventsDuringRun(HeavyDesigns), 1); // 800,000 records
    QVERIFY(QDir(dropFolder()).removeRecursively() && QDir().mkdir(dropFolder()));
    QCOMPARE(eventsDuringRun(1), 0); // 100,000: a few milliseconds on the calling thread
}

void TestExportJob::startAnnouncesTheEndOnce_data()
{
    QTest::addColumn<bool>("throughWriters");
    QTest::addColumn<bool>("storeChanged");
    QTest::newRow("on the calling thread") << false << false;
    QTest::newRow("through the writers") << true << false;
    QTest::newRow("store changed before writing") << true << true;
}

// start() returns at once where the writers work, and finished() comes once, with the outcome
// and the entries made there by then.
void TestExportJob::startAnnouncesTheEndOnce()
{
    QFETCH(bool, throughWriters);
    QFETCH(bool, storeChanged);

    Drop drop;
    drop.enter(QStringLiteral("G"));
    for (int i = 0; i < 4; ++i)
        addLight(drop, QStringLiteral("L%1").arg(i), i);
    StoreSnapshot store = StoreSnapshot::of(DesignStore(storeFolder()));
    if (storeChanged)
        store = StoreSnapshot(store.indexPath(), {}, store.dataPath(), store.data());
    ExportJob job(ExportRequest(store, drop.bytes(), dropFolder()));
    if (throughWriters)
        job.setThreadThresholds(0, 1);
    QSignalSpy ended(&job, &ExportJob::finished);
    job.start();
    QCOMPARE(ended.count(), throughWriters && !storeChanged ? 0 : 1);
    QTRY_COMPARE(ended.count(), 1);
    QTest::qWait(50);
    QCOMPARE(ended.count(), 1);
    QCOMPARE(job.outcome().storeChanged, storeChanged);
    QCOMPARE(job.isComplete(), !storeChanged);
    QCOMPARE(job.topLevelEntries(),
             storeChanged ? QStringList() : QStringList{dropFolder() + QStringLiteral("/G")});
    QCOMPARE(linkAwareTreeOf(dropFolder()), storeChanged ? QStringList() : drop.sortedTree());
}

// Drops of more folders than the process may hold open handles (a desktop session's soft limit
// is 1024), with the limit set to what is open now and 64 more: many folders side by side, and
// folders nested deep with a design in each, on the full number of writers.
void TestExportJob::moreFoldersThanOpenHandles_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QStringList>("tree");

    Drop wide;
    for (int g = 0; g < 10; ++g) {
        wide.enter(QStringLiteral("G%1").arg(g));
        for (int s = 0; s < 30; ++s) {
            wide.enter(QStringLiteral("S%1").arg(s));
            addLight(wide, QStringLiteral("D"), (g * 30 + s) % LightDesigns);
            wide.leave();
        }
        wide.leave();
    }
    QTest::newRow("300 subgroups in 10 groups") << wide.bytes() << wide.sortedTree();

    // After a design, an end of folder and the folder's entry again go back into it, and the
    // next folder entry nests.
    Drop deep;
    deep.enter(QStringLiteral("x"));
    for (int level = 0; level < 200; ++level) {
        addLight(deep, QStringLiteral("D"), level % LightDesigns);
        deep.leave();
        deep.enter(QStringLiteral("x"));
        deep.enter(QStringLiteral("x"));
    }
    QTest::newRow("200 folders deep, a design in each") << deep.bytes() << deep.sortedTree();
}

void TestExportJob::moreFoldersThanOpenHandles()
{
    QFETCH(QByteArray, payload);
    QFETCH(QStringList, tree);

    struct rlimit saved;
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    struct rlimit lowered = saved;
    lowered.rlim_cur = rlim_t(namesIn(QStringLiteral("/proc/self/fd")).size() + 64);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    QList<ExportFailure> reported;
    const bool exported = run(payload, ExportJob::defaultMaxWriters(), &reported);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &saved), 0);

    QCOMPARE(reported, QList<ExportFailure>());
    QVERIFY(exported);
    QCOMPARE(linkAwareTreeOf(dropFolder()), tree);
}

// 4000 nested folder entries of 255-byte names, from a foreign payload without end entries:
// folders are made as deep as a path may reach, the entries below fail as too long, and the
// drop goes on with what follows. (Time and memory are measured by velk-exportscaling.)
void TestExportJob::deepForeignNesting()
{
    constexpr int Depth = 4000;
    const QString name(255, QLatin1Char('x'));
    DragPayload payload;
    for (int i = 0; i < Depth; ++i)
        payload.writeFolder(name);
    payload.writeDesign(QStringLiteral("Deep"), light[0].recordCount, light[0].offset);
    payload.writeFolder(QStringLiteral("After"));
    payload.writeDesign(QStringLiteral("Shallow"), light[0].recordCount, light[0].offset);

    // A folder k levels down has a path of the drop folder's path and k times "/" and name.
    const int made = int((PATH_MAX - 1 - QFile::encodeName(dropFolder()).size()) / 256);
    QList<ExportFailure> expected;
    for (int i = made; i < Depth; ++i)
        expected.append({name, FileNameTooLong});
    expected.append({QStringLiteral("Deep"), FileNameTooLong});
    QList<ExportFailure> reported;
    QVERIFY(!run(payloadBytes(payload), ExportJob::defaultMaxWriters(), &reported));
    QCOMPARE(reported.size(), expected.size());
    QCOMPARE(reported, expected);

    QStringList tree{QStringLiteral("After/"),
                     QStringLiteral("After/Shallow.mlt = ") + sha1(lightMlt[0])};
    QString path;
    for (int i = 0; i < made; ++i)
        tree.append(path += name + QLatin1Char('/'));
    tree.sort();
    QCOMPARE(linkAwareTreeOf(dropFolder()), tree);
    QCOMPARE(namesIn(work->path()), QStringList{"drop"});
}

QTEST_MAIN(TestExportJob)
#include "tst_exportjob.moc"
