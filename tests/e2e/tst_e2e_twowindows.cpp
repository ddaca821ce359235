// Two windows of the tool, each a program of its own on a store of its own, under an X server of
// the test's own: the X server's pointer (XTest) drags a group out of window A's catalogue onto
// a folder of window B's folder tree. The files must hold A's designs, read from A's store, and
// a drag whose store was saved on its way must write nothing and warn.
//
// Window A is this test's own. Window B is this test program again, started with
// VELK_E2E_WINDOW_B naming its store and VELK_E2E_DROP_AREA the folder its tree shows: it
// reports on its standard output where the folders are on the screen, which folder a drag is
// over, and how each drop ended, and it ends when its standard input is closed.

#include "designstore.h"
#include "dirmodel.h"
#include "dirview.h"
#include "e2efixture.h"
#include "exportrunner.h"
#include "foldertree.h"
#include "mainwindow.h"
#include "mltreference.h"
#include "pointerscript.h"
#include "storesnapshot.h"
#include "storewriter.h"
#include "velkview.h"
#include "xtestinput.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDragMoveEvent>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <unistd.h>

namespace {

constexpr char WindowBStore[] = "VELK_E2E_WINDOW_B";
constexpr char WindowBArea[] = "VELK_E2E_DROP_AREA";
const QStringList AreaFolders = {QStringLiteral("first"), QStringLiteral("second"),
                                 QStringLiteral("third")};
// Without a window manager, windows stay where they are put: A on the left, B on the right.
const QRect WindowAGeometry(0, 0, 620, 700);
const QRect WindowBGeometry(640, 0, 620, 700);

// The fixture's designs with other records at the same offsets: store B. A file read from the
// wrong store holds whole records of another design.
constexpr int StoreBSeeds = 40;

StoreWriter storeWith(int seedOffset, int padding = 0)
{
    StoreWriter store;
    for (const FixtureDesign &design : fixtureDesigns)
        store.addDesign(design.group, design.subgroup, design.name,
                        fixtureRecords(design.seed + seedOffset, design.distinct));
    store.appendData(QByteArray(padding, '\0'));
    return store;
}

void report(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Window B, in its own process: the tool's window on its store, its folder tree showing the
// drop area's folders from its top.
//
//   row NAME X Y          where the folder's row is on the screen, once, for each folder
//   ready                 after the rows
//   over NAME             a drag moved over the folder (each time it comes to another one)
//   dropped exported=0|1 storeChanged=0|1 warnings=TEXT|TEXT...
class WindowB : public QObject
{
public:
    WindowB(const QString &storeFolder, const QString &area)
        : window(storeFolder)
        , area(area)
        , input(STDIN_FILENO, QSocketNotifier::Read)
    {
        dirView = window.findChild<DirView *>(QStringLiteral("dirView"));
        model = qobject_cast<DirModel *>(dirView->QTreeView::model());
        window.setGeometry(WindowBGeometry);
        window.show();
        dirView->viewport()->installEventFilter(this);
        // The runner has shown the warning by the time it tells how the export ended.
        connect(window.findChild<ExportRunner *>(), &ExportRunner::finished, this,
                [this](const ExportOutcome &outcome) {
                    QMetaObject::invokeMethod(
                        this, [this, outcome] { reportDrop(outcome); }, Qt::QueuedConnection);
                });
        connect(model, &QFileSystemModel::directoryLoaded, this, [this](const QString &path) {
            if (path == this->area)
                QMetaObject::invokeMethod(this, &WindowB::reportRows, Qt::QueuedConnection);
        });
        const QModelIndex root = model->index(area);
        dirView->setRootIndex(root);
        if (model->canFetchMore(root))
            model->fetchMore(root);
        connect(&input, &QSocketNotifier::activated, this, [this] {
            char byte;
            if (::read(STDIN_FILENO, &byte, 1) <= 0)
                QCoreApplication::exit(0);
        });
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::DragMove) {
            const QString name = model->fileName(
                dirView->indexAt(static_cast<QDragMoveEvent *>(event)->position().toPoint()));
            if (name != over && AreaFolders.contains(name))
                report(QStringLiteral("over ") + name);
            over = name;
        }
        return false;
    }

private:
    void reportRows()
    {
        if (rowsReported)
            return;
        // The model sorts the rows it has read on a later tick of its own, moving them: they
        // are sorted here first, so that they stay where they are reported.
        model->sort(0);
        QList<QPoint> spots;
        for (const QString &name : AreaFolders) {
            const QRect rect = dirView->visualRect(model->index(area + QLatin1Char('/') + name));
            if (!rect.isValid() || !dirView->viewport()->rect().contains(rect)) {
                // Not laid out yet: asked again shortly.
                QTimer::singleShot(20, this, &WindowB::reportRows);
                return;
            }
            spots.append(dirView->viewport()->mapToGlobal(
                QPoint(rect.left() + qMin(24, rect.width() / 2), rect.center().y())));
        }
        rowsReported = true;
        for (qsizetype i = 0; i < AreaFolders.size(); ++i)
            report(QStringLiteral("row %1 %2 %3")
                       .arg(AreaFolders[i])
                       .arg(spots[i].x())
                       .arg(spots[i].y()));
        report(QStringLiteral("ready"));
    }

    void reportDrop(const ExportOutcome &outcome)
    {
        QStringList warnings;
        for (QMessageBox *box : window.findChildren<QMessageBox *>()) {
            warnings.append(box->text());
            box->close();
        }
        report(QStringLiteral("dropped exported=%1 storeChanged=%2 warnings=%3")
                   .arg(outcome.failures.isEmpty() && !outcome.storeChanged ? 1 : 0)
                   .arg(outcome.storeChanged ? 1 : 0)
                   .arg(warnings.join(QLatin1Char('|'))));
    }

    MainWindow window;
    const QString area;
    QSocketNotifier input;
    DirView *dirView = nullptr;
    DirModel *model = nullptr;
    QString over;
    bool rowsReported = false;
};

[[noreturn]] void runWindowB(const QString &storeFolder, const QString &area)
{
    {
        WindowB window(storeFolder, area);
        QCoreApplication::exec();
    }
    std::_Exit(0);
}

// Window B as the test sees it: what it reported so far.
class WindowBProcess : public QObject
{
public:
    WindowBProcess(const QString &storeFolder, const QString &area)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(WindowBStore), storeFolder);
        environment.insert(QString::fromLatin1(WindowBArea), area);
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        connect(&process, &QProcess::readyReadStandardOutput, this, [this] {
            while (process.canReadLine())
                lines.append(QString::fromUtf8(process.readLine()).trimmed());
        });
        process.start(QCoreApplication::applicationFilePath(), {});
        process.waitForStarted(10000);
    }

    ~WindowBProcess() override
    {
        process.closeWriteChannel();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    bool isRunning() const { return process.state() == QProcess::Running; }

    // The reports after the first from of them that start with prefix.
    QStringList reportsStartingWith(const QString &prefix, qsizetype from = 0) const
    {
        QStringList found;
        for (qsizetype i = from; i < lines.size(); ++i) {
            if (lines[i].startsWith(prefix))
                found.append(lines[i]);
        }
        return found;
    }

    qsizetype reportCount() const { return lines.size(); }

    QPoint rowSpot(const QString &name) const
    {
        const QStringList row = reportsStartingWith(QStringLiteral("row ") + name
                                                    + QLatin1Char(' '))
                                    .value(0)
                                    .split(QLatin1Char(' '));
        return row.size() == 4 ? QPoint(row[2].toInt(), row[3].toInt()) : QPoint();
    }

private:
    QProcess process;
    QStringList lines;
};

} // namespace

class TestTwoWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void groupDraggedOntoAnotherWindowsTree();
    void storeSavedWhileTheDragIsOnItsWay();

private:
    // Drags the catalogue's group onto B's folder and releases it there once B says the drag
    // is over it; onTheWay adds the steps to play once the drag has begun. Returns B's report
    // of the drop.
    QString dragOntoWindowB(const QString &group, const QString &folder,
                            const std::function<void(PointerScript &)> &onTheWay = {});

    QString storeA, storeB;
    QHash<QString, QByteArray> mltOfA; // by design name
    std::unique_ptr<QTemporaryDir> area;
    std::unique_ptr<XTestInput> input;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<WindowBProcess> windowB;
    VELKView *velkView = nullptr;
    QStringList catalogueAtStart;
};

void TestTwoWindows::initTestCase()
{
    if (qEnvironmentVariableIsSet(WindowBStore))
        runWindowB(qEnvironmentVariable(WindowBStore), qEnvironmentVariable(WindowBArea));
    const QString noInput = startInput(input);
    QVERIFY2(noInput.isEmpty(), qPrintable(noInput));

    for (const FixtureDesign &design : fixtureDesigns) {
        mltOfA.insert(QString::fromLatin1(design.name),
                      MltReference::mltOf(fixtureRecords(design.seed, design.distinct)));
    }
    storeA = storeFolderOfThisRun() + QStringLiteral("-a");
    storeB = storeFolderOfThisRun() + QStringLiteral("-b");
    for (const QString &folder : {storeA, storeB})
        QDir(folder).removeRecursively();
    QVERIFY(fixtureStore().writeTo(storeA));
    QVERIFY(storeWith(StoreBSeeds).writeTo(storeB));

    // The folders B's tree shows, only ever changed by this test.
    area = std::make_unique<QTemporaryDir>(QCoreApplication::applicationDirPath()
                                           + QStringLiteral("/area-XXXXXX"));
    QVERIFY(area->isValid());
    for (const QString &name : AreaFolders)
        QVERIFY(QDir(area->path()).mkdir(name));

    window = std::make_unique<MainWindow>(storeA);
    velkView = window->findChild<VELKView *>(QStringLiteral("velkView"));
    QVERIFY(velkView);
    window->setGeometry(WindowAGeometry);
    QVERIFY(showExpanded(*window, catalogueAtStart));
    QCOMPARE(catalogueAtStart.size(), 3 + 5 + fixtureDesigns.size());

    windowB = std::make_unique<WindowBProcess>(storeB, area->path());
    QTRY_VERIFY2_WITH_TIMEOUT(!windowB->reportsStartingWith(QStringLiteral("ready")).isEmpty()
                                  || !windowB->isRunning(),
                              "window B does not show its folders", 20000);
    QVERIFY2(windowB->isRunning(), "window B ended");
    for (const QString &name : AreaFolders)
        QVERIFY2(WindowBGeometry.contains(windowB->rowSpot(name)), qPrintable(name));
}

// A's catalogue keeps every item, and A warned of nothing.
void TestTwoWindows::cleanup()
{
    QString warningText;
    for (QMessageBox *box : window->findChildren<QMessageBox *>()) {
        warningText += box->text() + QLatin1Char('\n');
        box->close();
    }
    QCOMPARE(catalogueContents(velkView), catalogueAtStart);
    QVERIFY2(warningText.isEmpty(), qPrintable(QStringLiteral("A warned: ") + warningText));
}

void TestTwoWindows::cleanupTestCase()
{
    windowB.reset();
    window.reset();
    area.reset();
    for (const QString &folder : {storeA, storeB}) {
        if (!folder.isEmpty())
            QDir(folder).removeRecursively();
    }
}

// The files of A's group, read from A's store: B's store has other records at the same
// offsets.
void TestTwoWindows::groupDraggedOntoAnotherWindowsTree()
{
    const QString dropped = dragOntoWindowB(QStringLiteral("Gardens"), QStringLiteral("second"));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(dropped, QStringLiteral("dropped exported=1 storeChanged=0 warnings="));

    QStringList expected{FolderTree::folderLine(QStringLiteral("Gardens"))};
    for (const FixtureDesign &design : fixtureDesigns) {
        if (qstrcmp(design.group, "Gardens") != 0)
            continue;
        const QString subgroup = QStringLiteral("Gardens/") + QLatin1String(design.subgroup);
        const QString name = QString::fromLatin1(design.name);
        expected.append(FolderTree::folderLine(subgroup));
        expected.append(
            FolderTree::fileLine(subgroup + QLatin1Char('/') + name + QStringLiteral(".mlt"),
                                 mltOfA.value(name)));
    }
    expected.removeDuplicates();
    expected.sort();
    QCOMPARE(FolderTree::linesOf(area->filePath(QStringLiteral("second"))), expected);
}

// A's store is saved while the drag is on its way, and A's catalogue follows: the drop in B
// writes nothing, and B's one warning says to drag the designs again.
void TestTwoWindows::storeSavedWhileTheDragIsOnItsWay()
{
    const StoreSnapshot dragged = velkView->loadedStore();
    // The fixture's store back for the cases after, however this one ends.
    struct Restore
    {
        TestTwoWindows *test;
        ~Restore()
        {
            QVERIFY(fixtureStore().writeTo(test->storeA));
            const StoreSnapshot restored = StoreSnapshot::of(DesignStore(test->storeA));
            QVERIFY2(QTest::qWaitFor([&] { return test->velkView->loadedStore() == restored; },
                                     10000),
                     "A's catalogue does not follow the store restored");
            test->velkView->expandAll();
        }
    } restore{this};
    bool saved = false;
    const QString dropped =
        dragOntoWindowB(QStringLiteral("Gardens"), QStringLiteral("first"),
                        [&](PointerScript &script) {
                            script.waitUntil(
                                [&] {
                                    // Other records at the same offsets, and a file of another size.
                                    if (!saved)
                                        saved = storeWith(70, 24).writeTo(storeA);
                                    return saved && velkView->loadedStore() != dragged;
                                },
                                QStringLiteral("A's catalogue follows a save of its store"));
                        });
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(dropped,
             QStringLiteral("dropped exported=0 storeChanged=1 warnings=The design "
                            "store changed since it was read; the catalogue has been "
                            "reloaded. Drag the designs again."));
    QCOMPARE(FolderTree::linesOf(area->filePath(QStringLiteral("first"))), QStringList());
}

QString TestTwoWindows::dragOntoWindowB(const QString &group, const QString &folder,
                                        const std::function<void(PointerScript &)> &onTheWay)
{
    const qsizetype reportsBefore = windowB->reportCount();
    const QPoint target = windowB->rowSpot(folder);
    const QString over = QStringLiteral("over ") + folder;
    PointerScript script(*input);
    // A click on the window's margin first: a press where the previous press was, moments
    // before, would be a double click, which opens the item's name for editing.
    script.moveTo([this] { return window->centralWidget()->mapToGlobal(QPoint(2, 2)); });
    script.click();
    script.moveTo([=] { return catalogueSpot(velkView, group); });
    script.pressButton();
    const int startDistance = QApplication::startDragDistance();
    script.glideTo([=] { return catalogueSpot(velkView, group) + QPoint(3 * startDistance, 0); },
                   6);
    // The target's answers to the pointer's moves, as the drag learns them.
    auto action = std::make_shared<Qt::DropAction>(Qt::IgnoreAction);
    script.waitUntil(
        [this, action] {
            QDrag *drag = velkView->findChild<QDrag *>();
            if (drag)
                connect(drag, &QDrag::actionChanged, this,
                        [action](Qt::DropAction now) { *action = now; });
            return drag != nullptr;
        },
        QStringLiteral("a drag begins"));
    if (onTheWay)
        onTheWay(script);
    script.glideTo([=] { return target; }, 20);
    // A release before the drag has B's answer that it takes a copy there would cancel the
    // drag: the button goes up once B has seen the drag over the folder and the drag has held
    // to a copy for a few moves since.
    auto steady = std::make_shared<int>(0);
    script.releaseWhen(
        [=] { return target; },
        [=] {
            const bool accepted = !windowB->reportsStartingWith(over, reportsBefore).isEmpty()
                && *action == Qt::CopyAction;
            *steady = accepted ? *steady + 1 : 0;
            return *steady > 3;
        },
        QStringLiteral("window B sees the drag over \"%1\" and takes a copy").arg(folder));
    script.waitUntil(
        [=] {
            return !windowB->reportsStartingWith(QStringLiteral("dropped "), reportsBefore)
                        .isEmpty();
        },
        QStringLiteral("window B reports the drop"));
    script.start();
    [&] {
        QTRY_VERIFY_WITH_TIMEOUT(script.isFinished(), 60000);
        QVERIFY2(script.failure().isEmpty(), qPrintable(script.failure()));
        QTRY_VERIFY(!velkView->findChild<QDrag *>());
    }();
    return windowB->reportsStartingWith(QStringLiteral("dropped "), reportsBefore).value(0);
}

QTEST_MAIN(TestTwoWindows)
#include "tst_e2e_twowindows.moc"
