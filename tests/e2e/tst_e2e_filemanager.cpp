// Dragging designs out of the tool's window into real file managers from Debian (pcmanfm,
// Thunar, GNOME Files, Dolphin, Caja, Nemo, PCManFM-Qt) and onto a desktop (pcmanfm's), with the
// X server's pointer (XTest), under an X server of the test's own. Each file manager runs as a
// program of its own on an empty folder, with a home, XDG folders and a session bus of its own;
// what it copies there must equal a drop of the same items on our own folder tree. A drag that
// stays over our folder tree must make no files for other programs.

#include "dirmodel.h"
#include "dirview.h"
#include "e2efixture.h"
#include "filemanager.h"
#include "foldertree.h"
#include "mainwindow.h"
#include "pointerscript.h"
#include "storewriter.h"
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
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <memory>

#include <unistd.h>

namespace {

// The drag events the folder tree's viewport receives, before the view handles them.
class DragWatcher : public QObject
{
public:
    QPoint lastMove{-1, -1};

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::DragMove)
            lastMove = static_cast<QDragMoveEvent *>(event)->position().toPoint();
        return false;
    }
};

} // namespace

class TestFileManagerDrag : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void dragIntoFileManager_data();
    void dragIntoFileManager();
    void dragOntoOwnFolderTreeMakesNoFiles();

private:
    FileManager *fileManagerFor(const FileManagerKind &kind, QString &folder);
    void raiseAboveDesktop();
    QStringList dropOnOwnTree(const QStringList &paths);
    QStringList dragOutFolders() const;
    int dragOutFolderCount() const;
    QString latestDragOutFolder() const;
    QDrag *newDrag();
    void scriptDrag(PointerScript &script, const QStringList &dragged, PointerScript::Where target,
                    PointerScript::Condition overTarget, const QString &what);
    void play(PointerScript &script);

    QString storeFolder;
    std::unique_ptr<QTemporaryDir> runtime; // this process's runtime folder
    // Where the folders the tree is rooted at are made. The folder model reads a folder it
    // watches again on every change there, and a reading begun before a new subfolder was made
    // drops that subfolder's row, and with it a root index set on it, until the next reading.
    // The temporary folder, which the tree unfolds after an export into it, changes all the
    // time as other programs make and remove folders; this one, made before the tree shows any
    // of it, changes only when the test makes a folder in it, and is read by nobody.
    std::unique_ptr<QTemporaryDir> quietFolder;
    QString dragOutBase;
    std::unique_ptr<XTestInput> input;
    std::unique_ptr<MainWindow> window;
    VELKView *velkView = nullptr;
    DirView *dirView = nullptr;
    DirModel *folders = nullptr;
    QStringList catalogueAtStart;
    QStringList storeAtStart;
    // The file manager of the latest row, kept for the next rows of the same one, on a folder
    // that each row empties.
    std::unique_ptr<FileManager> fileManager;
    const FileManagerKind *fileManagerShown = nullptr;
    std::unique_ptr<QTemporaryDir> fileManagerFolder;
    Qt::DropAction targetAction = Qt::IgnoreAction; // the latest drag's, as its target answers
    QList<QPointer<QDrag>> knownDrags;
};

void TestFileManagerDrag::initTestCase()
{
    const QString noInput = startInput(input);
    QVERIFY2(noInput.isEmpty(), qPrintable(noInput));

    // The folders of files dragged out go under the runtime folder: one of this test's own,
    // so that runs side by side do not see each other's.
    runtime = std::make_unique<QTemporaryDir>();
    QVERIFY(runtime->isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
    dragOutBase = runtime->path() + QStringLiteral("/velk-extractor-drag-out");
    quietFolder = std::make_unique<QTemporaryDir>();
    QVERIFY(quietFolder->isValid());

    const StoreWriter store = fixtureStore();
    storeFolder = storeFolderOfThisRun();
    QDir(storeFolder).removeRecursively();
    QVERIFY(store.writeTo(storeFolder));
    storeAtStart = treeOf(storeFolder);

    window = std::make_unique<MainWindow>(storeFolder);
    velkView = window->findChild<VELKView *>(QStringLiteral("velkView"));
    dirView = window->findChild<DirView *>(QStringLiteral("dirView"));
    QVERIFY(velkView && dirView);
    folders = qobject_cast<DirModel *>(dirView->QTreeView::model());
    QVERIFY(folders);

    // The left half of the screen; the file manager gets the right half. There is no window
    // manager: windows stay where they are put.
    window->setGeometry(0, 0, 620, 700);
    QVERIFY(showExpanded(*window, catalogueAtStart));
    QCOMPARE(catalogueAtStart.size(), 3 + 5 + fixtureDesigns.size()); // groups, subgroups, designs
}

// Whatever a drag did, the catalogue keeps every item, the store is as it was and nothing warned.
void TestFileManagerDrag::cleanup()
{
    QString warningText;
    for (QMessageBox *box : window->findChildren<QMessageBox *>()) {
        warningText += box->text() + QLatin1Char('\n');
        box->close();
    }
    QCOMPARE(catalogueContents(velkView), catalogueAtStart);
    QCOMPARE(treeOf(storeFolder), storeAtStart);
    QVERIFY2(warningText.isEmpty(), qPrintable(QStringLiteral("warned: ") + warningText));
}

void TestFileManagerDrag::cleanupTestCase()
{
    fileManager.reset();
    window.reset();
    if (!dragOutBase.isEmpty())
        QVERIFY2(!QFileInfo::exists(dragOutBase), "the drag-out folders outlived the window");
    if (!storeFolder.isEmpty())
        QDir(storeFolder).removeRecursively();
}

void TestFileManagerDrag::dragIntoFileManager_data()
{
    QTest::addColumn<QString>("fileManager");
    QTest::addColumn<QStringList>("dragged");
    // The keys that answer the file manager's drop menu, for one that asks.
    QTest::addColumn<QStringList>("menuKeys");
    QTest::addColumn<bool>("moves");

    for (const FileManagerKind &kind : fileManagerKinds) {
        const QStringList keys = kind.copyKeys;
        QTest::addRow("%s, group", kind.name)
            << kind.name << QStringList{"Gardens"} << keys << false;
        QTest::addRow("%s, design", kind.name)
            << kind.name << QStringList{"Bathrooms/Small/Shower room"} << keys << false;
        QTest::addRow("%s, two designs of two subgroups", kind.name)
            << kind.name << QStringList{"Kitchens/Island/Breakfast bar", "Gardens/Beds/Herb bed"}
            << keys << false;
    }
    // Move Here takes the files out of the drag's own folder; the catalogue and the store keep
    // everything.
    QTest::addRow("dolphin, group, Move Here")
        << "dolphin" << QStringList{"Gardens"} << QStringList{"m"} << true;
}

void TestFileManagerDrag::dragIntoFileManager()
{
    QFETCH(QString, fileManager);
    QFETCH(QStringList, dragged);
    QFETCH(QStringList, menuKeys);
    QFETCH(bool, moves);
    const FileManagerKind *kind = fileManagerKind(fileManager);
    QVERIFY(kind);

    QString target;
    FileManager *shown = fileManagerFor(*kind, target);
    QVERIFY2(shown, qPrintable(fileManager + QStringLiteral(" shows no window where it was put")));
    const QRect placed(640, 0, 620, 700); // a desktop's, the part right of our window
    // Blank space of the folder's view, below and right of where icons go.
    const QPoint dropSpot = placed.topLeft()
        + QPoint(placed.width() * 2 / 3, placed.height() * 2 / 3);

    const int foldersBefore = dragOutFolderCount();
    PointerScript script(*input);
    // While the pointer moves over its window the file manager answers that it takes a copy
    // (most ask for the files first); the button goes up once it has held to that for a few
    // moves (its answer to a move may come after the next move).
    auto steady = std::make_shared<int>(0);
    const bool asksOnDrop = kind->asksOnDrop;
    scriptDrag(
        script, dragged, [=] { return dropSpot; },
        [=] {
            const bool accepts = (asksOnDrop || dragOutFolderCount() > foldersBefore)
                && targetAction == Qt::CopyAction;
            *steady = accepts ? *steady + 1 : 0;
            return *steady > 10;
        },
        QStringLiteral("%1 accepts a copy").arg(fileManager));
    if (QTest::currentTestFailed())
        return;
    play(script);
    if (QTest::currentTestFailed())
        return;
    if (!menuKeys.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(!shown->otherWindows().isEmpty(), 20000);
        for (const QString &key : std::as_const(menuKeys))
            input->tap(qPrintable(key));
    }
    QTRY_COMPARE_WITH_TIMEOUT(dragOutFolderCount(), foldersBefore + 1, 20000);

    // The file manager copies after the drop, in the background. A copy: the files it copied
    // are still there; a move took them out of the drag's folder, which only that drag used.
    const QStringList expected = dropOnOwnTree(dragged);
    QVERIFY(!expected.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(treeOf(target), expected, 20000);
    QCOMPARE(treeOf(latestDragOutFolder()), moves ? QStringList() : expected);
}

// The row's file manager on an empty folder, which folder names: the one of the previous row
// when that was the same file manager, emptied; none when it shows no window.
FileManager *TestFileManagerDrag::fileManagerFor(const FileManagerKind &kind, QString &folder)
{
    if (fileManagerShown != &kind) {
        fileManager.reset();
        fileManagerShown = nullptr;
        fileManagerFolder = std::make_unique<QTemporaryDir>();
        auto started = std::make_unique<FileManager>(kind, fileManagerFolder->path());
        const QRect wanted(640, 0, 620, 700);
        const QRect placed = started->showWindowAt(wanted);
        if (kind.desktop ? placed.isEmpty() : placed != wanted)
            return nullptr;
        fileManager = std::move(started);
        fileManagerShown = &kind;
    }
    folder = kind.desktop ? fileManager->desktopFolder() : fileManagerFolder->path();
    for (const QFileInfo &entry :
         QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (entry.isDir())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
    if (kind.desktop)
        raiseAboveDesktop();
    return fileManager.get();
}

void TestFileManagerDrag::dragOntoOwnFolderTreeMakesNoFiles()
{
    // The folder tree shows a folder of this test's own from its top, so that its one
    // subfolder is the first row.
    QTemporaryDir area(quietFolder->filePath(QStringLiteral("area-XXXXXX")));
    QVERIFY(area.isValid());
    QVERIFY(QDir(area.path()).mkdir(QStringLiteral("inbox")));
    const QString inbox = area.path() + QStringLiteral("/inbox");
    dirView->setRootIndex(folders->index(area.path()));
    QTRY_VERIFY(dirView->visualRect(folders->index(inbox)).isValid());
    const QPersistentModelIndex inboxIndex = folders->index(inbox);
    DragWatcher watcher;
    dirView->viewport()->installEventFilter(&watcher);
    const auto inboxSpot = [this, inbox] {
        const QRect rect = dirView->visualRect(folders->index(inbox));
        return dirView->viewport()->mapToGlobal(QPoint(rect.left() + 24, rect.center().y()));
    };

    const QStringList dragOutBefore = treeOf(dragOutBase);
    PointerScript script(*input);
    scriptDrag(
        script, {QStringLiteral("Gardens")}, inboxSpot,
        [&] { return dirView->indexAt(watcher.lastMove) == inboxIndex; },
        QStringLiteral("the folder tree sees the drag over \"inbox\""));
    if (!QTest::currentTestFailed())
        play(script);
    dirView->setRootIndex({});
    if (QTest::currentTestFailed())
        return;

    const QStringList expected = dropOnOwnTree({QStringLiteral("Gardens")});
    QVERIFY(!expected.isEmpty());
    QTRY_COMPARE(treeOf(inbox), expected);
    QCOMPARE(treeOf(dragOutBase), dragOutBefore);
}

// Without a window manager a desktop shown after our window covers it: our window goes on top,
// and the server has done so before the test's own pointer moves, on a connection of its own.
void TestFileManagerDrag::raiseAboveDesktop()
{
    window->raise();
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11->connection();
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// What a drop of the catalogue items at paths writes into a fresh folder of our own tree.
QStringList TestFileManagerDrag::dropOnOwnTree(const QStringList &paths)
{
    QTemporaryDir folder;
    QList<QTreeWidgetItem *> items;
    for (const QString &path : paths)
        items.append(catalogueItem(velkView, path));
    const std::unique_ptr<QMimeData> data(velkView->mimeData(items));
    if (!folder.isValid()
        || !folders->dropMimeData(data.get(), Qt::CopyAction, -1, -1,
                                  folders->index(folder.path()))) {
        return {};
    }
    return treeOf(folder.path());
}

// The folders made so far for drags out of the window, one per drag, oldest first.
QStringList TestFileManagerDrag::dragOutFolders() const
{
    QStringList found;
    for (const QFileInfo &process :
         QDir(dragOutBase).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QStringList names = QDir(process.filePath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        // Numbered from 1 on.
        std::sort(names.begin(), names.end(),
                  [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
        for (const QString &name : std::as_const(names))
            found.append(process.filePath() + QLatin1Char('/') + name);
    }
    return found;
}

int TestFileManagerDrag::dragOutFolderCount() const
{
    return int(dragOutFolders().size());
}

QString TestFileManagerDrag::latestDragOutFolder() const
{
    return dragOutFolders().value(dragOutFolderCount() - 1);
}

// The catalogue's drag object that has come since the last call, if any: the objects of
// earlier drags may still be there, waiting for their targets.
QDrag *TestFileManagerDrag::newDrag()
{
    for (QDrag *drag : velkView->findChildren<QDrag *>()) {
        if (!knownDrags.contains(drag)) {
            knownDrags.append(drag);
            return drag;
        }
    }
    return nullptr;
}

// Selects the dragged items, presses on the first, drags them onto target in steps and releases
// the button there once overTarget holds.
void TestFileManagerDrag::scriptDrag(PointerScript &script, const QStringList &draggedItems,
                                     PointerScript::Where target,
                                     PointerScript::Condition overTarget, const QString &what)
{
    for (const QString &path : draggedItems) {
        QVERIFY2(catalogueItem(velkView, path),
                 qPrintable(path + QStringLiteral(" is not in the catalogue")));
    }
    const QString dragged = draggedItems.value(0);
    // A click on the window's margin first: a press where the previous press was, moments
    // before, would be a double click, which opens the item's name for editing.
    script.moveTo([this] { return window->centralWidget()->mapToGlobal(QPoint(2, 2)); });
    script.click();
    // A press on an item that is selected already drags every selected item.
    script.waitUntil(
        [=] {
            velkView->clearSelection();
            for (const QString &path : draggedItems)
                catalogueItem(velkView, path)->setSelected(true);
            return true;
        },
        QStringLiteral("the dragged items are selected"));
    script.moveTo([=] { return catalogueSpot(velkView, dragged); });
    script.pressButton();
    const int startDistance = QApplication::startDragDistance();
    script.glideTo([=] { return catalogueSpot(velkView, dragged) + QPoint(3 * startDistance, 0); },
                   6);
    script.waitUntil(
        [this] {
            QDrag *drag = newDrag();
            if (!drag)
                return false;
            targetAction = Qt::IgnoreAction;
            connect(drag, &QDrag::actionChanged, this,
                    [this](Qt::DropAction action) { targetAction = action; });
            return true;
        },
        QStringLiteral("a drag begins"));
    script.glideTo(target, 20);
    // The drag object may stay after the release until the target says it is done with the
    // data: what shows that the drop landed is what it made.
    script.releaseWhen(target, overTarget, what);
}

void TestFileManagerDrag::play(PointerScript &script)
{
    script.start();
    QTRY_VERIFY_WITH_TIMEOUT(script.isFinished(), 60000);
    QVERIFY2(script.failure().isEmpty(), qPrintable(script.failure()));
}

QTEST_MAIN(TestFileManagerDrag)
#include "tst_e2e_filemanager.moc"
