// Dragging designs out of the tool's window into a real file manager's window (Debian's
// pcmanfm and Thunar), with the X server's pointer (XTest), under an X server of the test's
// own. The file manager runs as a program of its own on an empty folder, with a home and a
// runtime folder of its own; what it copies there must equal a drop of the same items on our
// own folder tree. A drag that stays over our folder tree must make no files for other
// programs.

















































                                          QRegularExpression::MultilineOption);
                                     PointerScript::Condition overTarget, const QString &what)
                                     PointerScript::Where target,
                                  folders->index(folder.path()))) {
                                 "XDG_STATE_HOME", "QT_QPA_PLATFORM", "SESSION_MANAGER"}) {
                         .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                         .value(0);
                        fixtureRecords(design.seed, design.distinct));
                    PointerScript::Condition overTarget, const QString &what);
                    [this](Qt::DropAction action) { targetAction = action; });
                 QString::number(geometry.width()), QString::number(geometry.height())});
                 QString::number(geometry.y()), "windowsize", window,
                && targetAction == Qt::CopyAction;
                found = candidate;
                return false;
             "needs the X11 platform (QT_QPA_PLATFORM=xcb) and an X server in DISPLAY");
             qPrintable(QStringLiteral("%1's window is not where it was put").arg(program)));
            *steady = accepts ? *steady + 1 : 0;
            << program << windowClass << "Bathrooms/Small/Shower room";
            QDrag *drag = newDrag();
            QTreeWidgetItem *candidate = item ? item->child(i) : velkView->topLevelItem(i);
            connect(drag, &QDrag::actionChanged, this,
            const QRegularExpression line(QStringLiteral("^%1=(\\d+)$").arg(QLatin1String(name)),
            const bool accepts = dragOutFolderCount() > foldersBefore
            environment.remove(QString::fromLatin1(name));
            found.append(process.filePath() + QLatin1Char('/') + name);
            if (!drag)
            if (candidate->text(0) == name)
            knownDrags.append(drag);
            lastMove = static_cast<QDragMoveEvent *>(event)->position().toPoint();
            path.prepend(up->text(0) + QLatin1Char('/'));
            process.kill();
            process.waitForFinished(5000);
            qWarning() << "the window stays at" << placed;
            return !window.isEmpty() || process.state() == QProcess::NotRunning;
            return *steady > 10;
            return a.toInt() < b.toInt();
            return drag;
            return line.match(shell).captured(1).toInt();
            return nullptr;
            return true;
            return {};
            return;
            targetAction = Qt::IgnoreAction;
            window = xdotool({"search", "--onlyvisible", "--class", windowClass})
         QDir(dragOutBase).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
         {std::pair("pcmanfm", "pcmanfm"), std::pair("thunar", "thunar")}) {
        // Numbered from 1 on.
        : windowClass(windowClass)
        ComponentRecord record;
        QDir(storeFolder).removeRecursively();
        QPoint(rect.left() + qMin(24, rect.width() / 2), rect.center().y()));
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        QRect placed;
        QString path = (*it)->text(0);
        QString window;
        QStringList names = QDir(process.filePath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QStringLiteral("%1 asks for the dragged files and accepts a copy").arg(program));
        QStringLiteral("a drag begins"));
        QStringLiteral("the folder tree sees the drag over \"inbox\""));
        QTest::addRow("%s, design", program)
        QTest::addRow("%s, group", program) << program << windowClass << "Gardens";
        QTreeWidgetItem *found = nullptr;
        QVERIFY2(!QFileInfo::exists(dragOutBase), "the drag-out folders outlived the window");
        [&] { return dirView->indexAt(watcher.lastMove) == inboxIndex; },
        [=] {
        [this] {
        box->close();
        const QRect rect = dirView->visualRect(folders->index(inbox));
        const QString shell = xdotool({"getwindowgeometry", "--shell", window});
        const auto found = [&] {
        const auto value = [&](const char *name) {
        const int count = item ? item->childCount() : velkView->topLevelItemCount();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
        environment.insert(QStringLiteral("GIO_USE_VFS"), QStringLiteral("local"));
        environment.insert(QStringLiteral("GIO_USE_VOLUME_MONITOR"), QStringLiteral("unix"));
        environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        for (const QString &name : std::as_const(names))
        for (const QTreeWidgetItem *up = (*it)->parent(); up; up = up->parent())
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME",
        for (int i = 0; i < count && !found; ++i) {
        if (!QTest::qWaitFor([&] { return (placed = geometryOf(window)) == geometry; }, 10000))
        if (!QTest::qWaitFor(found, 20000) || window.isEmpty())
        if (!found)
        if (!knownDrags.contains(drag)) {
        if (!process.waitForFinished(5000)) {
        if (event->type() == QEvent::DragMove)
        if (process.state() == QProcess::NotRunning)
        item = found;
        paths.append(path);
        play(script);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setProcessEnvironment(environment);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(program, {folder});
        process.terminate();
        record.extraValue = record.kind == 1 ? seed + i : 0;
        record.kind = i % 2 == 0 ? 1 : 0;
        record.valueA = seed * 100 + i;
        record.valueB = seed + 10 * i;
        record.valueC = 300 - seed - i;
        record.valueD = i * 90;
        records.append(record);
        return QRect(value("X"), value("Y"), value("WIDTH"), value("HEIGHT"));
        return QString::fromLocal8Bit(tool.readAllStandardOutput());
        return dirView->viewport()->mapToGlobal(QPoint(rect.left() + 24, rect.center().y()));
        return false;
        return placed;
        return process.state() == QProcess::NotRunning ? process.errorString() : QString();
        return {};
        return;
        return;
        return;
        script, QStringLiteral("Gardens"), inboxSpot,
        script, dragged, [=] { return dropSpot; },
        std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        store.addDesign(design.group, design.subgroup, design.name,
        tool.start(QStringLiteral("xdotool"), arguments);
        tool.waitForFinished(10000);
        warningText += box->text() + QLatin1Char('\n');
        xdotool({"windowmove", window, QString::number(geometry.x()),
        || !folders->dropMimeData(data.get(), Qt::CopyAction, -1, -1,
        }
        }
        }
        }
        });
        },
        },
        };
        };
    // A click on the window's margin first: a press where the previous press was, moments
    // Blank space of the folder's view, below and right of where icons go.
    // The drag object may stay after the release until the target says it is done with the
    // The file manager copies after the drop, in the background. A copy: the files it copied
    // The folder tree shows a folder of this test's own from its top, so that its one
    // The folders of files dragged out go under the runtime folder: one of this test's own,
    // The left half of the screen; the file manager gets the right half. There is no window
    // Waits until the program shows its window, then places it at geometry (there is no window
    // While the pointer moves over its window the file manager asks for the files, then
    // answers that it takes a copy; the button goes up once it has held to that for a few
    // are still there.
    // before, would be a double click, which opens the item's name for editing.
    // data: what shows that the drop landed is what it made.
    // get there.
    // manager to do so) and returns where the window is now; an empty rectangle when it does not
    // manager: windows stay where they are put.
    // moves (its answer to a move may come after the next move).
    // so that runs side by side do not see each other's.
    // subfolder is the first row.
    DirModel *folders = nullptr;
    DirView *dirView = nullptr;
    DragWatcher watcher;
    FileManager fileManager(program, windowClass, target.path());
    FileManager(const QString &program, const QString &windowClass, const QString &folder)
    PointerScript script(*input);
    PointerScript script(*input);
    QCOMPARE(catalogueAtStart.size(), 3 + 5 + 6);
    QCOMPARE(catalogueContents(), catalogueAtStart);
    QCOMPARE(dragOutFolderCount(), foldersBefore + 1);
    QCOMPARE(treeOf(dragOutBase), dragOutBefore);
    QCOMPARE(treeOf(latestDragOutFolder()), expected);
    QDir(storeFolder).removeRecursively();
    QDrag *newDrag();
    QFETCH(QString, dragged);
    QFETCH(QString, program);
    QFETCH(QString, windowClass);
    QList<ComponentRecord> records;
    QList<QPointer<QDrag>> knownDrags;
    QPoint catalogueSpot(const QString &path) const;
    QPoint lastMove{-1, -1};
    QProcess process;
    QRect showWindowAt(const QRect &geometry)
    QString dragOutBase;
    QString latestDragOutFolder() const;
    QString problem() const
    QString storeFolder;
    QString warningText;
    QStringList catalogueAtStart;
    QStringList catalogueContents() const;
    QStringList dragOutFolders() const;
    QStringList dropOnOwnTree(const QString &path);
    QStringList found;
    QStringList paths;
    QTRY_COMPARE(treeOf(inbox), expected);
    QTRY_COMPARE_WITH_TIMEOUT(treeOf(target.path()), expected, 20000);
    QTRY_VERIFY(dirView->visualRect(folders->index(inbox)).isValid());
    QTRY_VERIFY_WITH_TIMEOUT(script.isFinished(), 60000);
    QTemporaryDir area;
    QTemporaryDir folder;
    QTemporaryDir home;
    QTemporaryDir runtime;
    QTemporaryDir target;
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("windowClass");
    QTreeWidgetItem *catalogueItem(const QString &path) const;
    QTreeWidgetItem *item = nullptr;
    QVERIFY(!expected.isEmpty());
    QVERIFY(!expected.isEmpty());
    QVERIFY(QDir(area.path()).mkdir(QStringLiteral("inbox")));
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(area.isValid());
    QVERIFY(folders);
    QVERIFY(runtime->isValid());
    QVERIFY(store.writeTo(storeFolder));
    QVERIFY(target.isValid());
    QVERIFY(velkView && dirView);
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
    QVERIFY2(catalogueItem(dragged), qPrintable(dragged + QStringLiteral(" is not in the catalogue")));
    QVERIFY2(fileManager.problem().isEmpty(), qPrintable(fileManager.problem()));
    QVERIFY2(input->problem().isEmpty(), qPrintable(input->problem()));
    QVERIFY2(placed == wanted,
    QVERIFY2(script.failure().isEmpty(), qPrintable(script.failure()));
    QVERIFY2(warningText.isEmpty(), qPrintable(QStringLiteral("warned: ") + warningText));
    Q_OBJECT
    Qt::DropAction targetAction = Qt::IgnoreAction; // the latest drag's, as its target answers
    StoreWriter store;
    VELKView *velkView = nullptr;
    auto steady = std::make_shared<int>(0);
    bool eventFilter(QObject *, QEvent *event) override
    catalogueAtStart = catalogueContents();
    const QPersistentModelIndex inboxIndex = folders->index(inbox);
    const QPoint dropSpot = placed.topLeft() + QPoint(placed.width() * 2 / 3, placed.height() * 2 / 3);
    const QRect placed = fileManager.showWindowAt(wanted);
    const QRect rect = velkView->visualItemRect(catalogueItem(path));
    const QRect wanted(640, 0, 620, 700);
    const QString inbox = area.path() + QStringLiteral("/inbox");
    const QString windowClass;
    const QStringList dragOutBefore = treeOf(dragOutBase);
    const QStringList expected = dropOnOwnTree(QStringLiteral("Gardens"));
    const QStringList expected = dropOnOwnTree(dragged);
    const auto inboxSpot = [this, inbox] {
    const char *group;
    const char *name;
    const char *subgroup;
    const int foldersBefore = dragOutFolderCount();
    const int startDistance = QApplication::startDragDistance();
    const std::unique_ptr<QMimeData> data(velkView->mimeData({catalogueItem(path)}));
    dirView = window->findChild<DirView *>(QStringLiteral("dirView"));
    dirView->setRootIndex(folders->index(area.path()));
    dirView->setRootIndex({});
    dirView->viewport()->installEventFilter(&watcher);
    dragOutBase = runtime->path() + QStringLiteral("/velk-extractor-drag-out");
    folders = qobject_cast<DirModel *>(dirView->QTreeView::model());
    for (QDrag *drag : velkView->findChildren<QDrag *>()) {
    for (QMessageBox *box : window->findChildren<QMessageBox *>()) {
    for (QTreeWidgetItemIterator it(velkView); *it; ++it) {
    for (const FixtureDesign &design : fixtureDesigns)
    for (const QFileInfo &process :
    for (const QString &name : path.split(QLatin1Char('/'))) {
    for (const auto &[program, windowClass] :
    for (int i = 0; i < distinct; ++i) {
    if (!QTest::currentTestFailed())
    if (!dragOutBase.isEmpty())
    if (!folder.isValid()
    if (!storeFolder.isEmpty())
    if (QTest::currentTestFailed())
    if (QTest::currentTestFailed())
    if (QTest::currentTestFailed())
    input = std::make_unique<XTestInput>();
    int distinct;
    int dragOutFolderCount() const;
    int seed;
    play(script);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
    records.append(records.first());
    return dragOutFolders().value(dragOutFolderCount() - 1);
    return found;
    return int(dragOutFolders().size());
    return item;
    return nullptr;
    return paths;
    return records;
    return treeOf(folder.path());
    return velkView->viewport()->mapToGlobal(
    runtime = std::make_unique<QTemporaryDir>();
    script.click();
    script.glideTo([=] { return catalogueSpot(dragged) + QPoint(3 * startDistance, 0); }, 6);
    script.glideTo(target, 20);
    script.moveTo([=] { return catalogueSpot(dragged); });
    script.moveTo([this] { return window->centralWidget()->mapToGlobal(QPoint(2, 2)); });
    script.pressButton();
    script.releaseWhen(target, overTarget, what);
    script.start();
    script.waitUntil(
    scriptDrag(
    scriptDrag(
    static QRect geometryOf(const QString &window)
    static QString xdotool(const QStringList &arguments)
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<QTemporaryDir> runtime; // this process's runtime folder
    std::unique_ptr<XTestInput> input;
    storeFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/save");
    velkView = window->findChild<VELKView *>(QStringLiteral("velkView"));
    velkView->expandAll();
    void cleanup();
    void cleanupTestCase();
    void dragIntoFileManager();
    void dragIntoFileManager_data();
    void dragOntoOwnFolderTreeMakesNoFiles();
    void initTestCase();
    void play(PointerScript &script);
    void scriptDrag(PointerScript &script, const QString &dragged, PointerScript::Where target,
    window = std::make_unique<MainWindow>();
    window->setGeometry(0, 0, 620, 700);
    window->show();
    window.reset();
    {
    {
    {
    {
    {
    {
    {
    {"Bathrooms", "Small", "Shower room", 7, 2},
    {"Gardens", "Beds", "Herb bed", 5, 1},
    {"Gardens", "Beds", "Rose bed", 6, 6},
    {"Gardens", "Terrace", "Sun terrace", 4, 4},
    {"Kitchens", "Galley", "Compact galley", 1, 3},
    {"Kitchens", "Island", "Breakfast bar", 3, 2},
    }
    }
    }
    }
    }
    }
    }
    }
    }
    }
    }
    }
    }
    }
    }
    };
    ~FileManager()
#include "dirmodel.h"
#include "dirview.h"
#include "foldertree.h"
#include "mainwindow.h"
#include "pointerscript.h"
#include "storewriter.h"
#include "tst_e2e_filemanager.moc"
#include "velkview.h"
#include "xtestinput.h"
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QDrag>
#include <QDragMoveEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <memory>
// A file manager from Debian, as a program of its own on one folder. It gets a home and a
// Every design has records of its own, so that a file holding another design's bytes shows.
// Presses on the dragged item, drags it onto target in steps and releases the button there
// The catalogue item at a path of names, such as "Gardens/Beds/Herb bed".
// The catalogue's drag object that has come since the last call, if any: the objects of
// The drag events the folder tree's viewport receives, before the view handles them.
// The folders made so far for drags out of the window, one per drag, oldest first.
// What a drop of the catalogue item at path writes into a fresh folder of our own tree.
// Whatever a drag did, the catalogue keeps every item and nothing warned.
// earlier drags may still be there, waiting for their targets.
// local file system directly. It is stopped with this object.
// once overTarget holds.
// runtime folder of its own and no session bus, so that it starts no helper daemons (the
// virtual file system's, accessibility's, settings') that would outlive it, and uses the
QDrag *TestFileManagerDrag::newDrag()
QList<ComponentRecord> fixtureRecords(int seed, int distinct)
QPoint TestFileManagerDrag::catalogueSpot(const QString &path) const
QString TestFileManagerDrag::latestDragOutFolder() const
QStringList TestFileManagerDrag::catalogueContents() const
QStringList TestFileManagerDrag::dragOutFolders() const
QStringList TestFileManagerDrag::dropOnOwnTree(const QString &path)
QTEST_MAIN(TestFileManagerDrag)
QTreeWidgetItem *TestFileManagerDrag::catalogueItem(const QString &path) const
class DragWatcher : public QObject
class FileManager
class TestFileManagerDrag : public QObject
const FixtureDesign fixtureDesigns[] = {
int TestFileManagerDrag::dragOutFolderCount() const
namespace {
private slots:
private:
private:
protected:
public:
public:
struct FixtureDesign
void TestFileManagerDrag::cleanup()
void TestFileManagerDrag::cleanupTestCase()
void TestFileManagerDrag::dragIntoFileManager()
void TestFileManagerDrag::dragIntoFileManager_data()
void TestFileManagerDrag::dragOntoOwnFolderTreeMakesNoFiles()
void TestFileManagerDrag::initTestCase()
void TestFileManagerDrag::play(PointerScript &script)
void TestFileManagerDrag::scriptDrag(PointerScript &script, const QString &dragged,
{
{
{
{
{
{
{
{
{
{
{
{
{
{
{
{
{
{
{
{
{
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
}
} // namespace
};
};
};
};
};
