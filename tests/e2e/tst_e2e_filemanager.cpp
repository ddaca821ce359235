// Dragging designs out of the tool's window into real file managers from Debian (pcmanfm,
// Thunar, GNOME Files, Dolphin, Caja, Nemo, PCManFM-Qt) and onto a desktop (pcmanfm's), with the
// X server's pointer (XTest), under an X server of the test's own. Each file manager runs as a
// program of its own on an empty folder, with a home, XDG folders and a session bus of its own;
// what it copies there must equal a drop of the same items on our own folder tree. A drag that
// stays over our folder tree must make no files for other programs.

#include "dirmodel.h"
#include "dirview.h"
#include "e2efixture.h"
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

// How a file manager of the matrix is started and found, and how it takes a drop.
struct FileManagerKind
{
    const char *name;
    QStringList command; // the folder it shows follows, except for a desktop
    const char *windowClass;
    // A desktop shows the Desktop folder of its home, across the whole screen.
    bool desktop = false;
    // A file manager that asks for the dragged files only once they are dropped, rather than
    // while the pointer moves over its window.
    bool asksOnDrop = false;
    // For a file manager that asks what to do with a drop, in a menu of its own: the keys that
    // choose a copy there.
    QStringList copyKeys = {};
};

const QList<FileManagerKind> fileManagerKinds = {
    {"pcmanfm", {"pcmanfm"}, "pcmanfm"},
    {"thunar", {"thunar"}, "thunar"},
    {"nautilus", {"nautilus", "--new-window"}, "org.gnome.Nautilus"},
    {"dolphin", {"dolphin", "--new-window"}, "dolphin", false, false, {"c"}},
    {"caja", {"caja", "--no-desktop"}, "caja"},
    {"nemo", {"nemo", "--no-desktop"}, "nemo"},
    {"pcmanfm-qt", {"pcmanfm-qt"}, "pcmanfm-qt", false, true, {"Down", "Return"}},
    {"pcmanfm desktop", {"pcmanfm", "--desktop"}, "pcmanfm", true},
};

const FileManagerKind *fileManagerKind(const QString &name)
{
    for (const FileManagerKind &kind : fileManagerKinds) {
        if (name == QLatin1String(kind.name))
            return &kind;
    }
    return nullptr;
}

// A file manager from Debian, as a program of its own on one folder (a desktop on its home's
// Desktop folder). It gets a home, XDG folders, a runtime folder and a session bus of its own
// (dbus-run-session), in a process group of its own, so that whatever it starts on that bus
// goes with it; it uses the local file system directly. The whole group is stopped with this
// object.
class FileManager
{
public:
    FileManager(const FileManagerKind &kind, const QString &folder)
        : kind(kind)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"QT_QPA_PLATFORM", "SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS",
                                 "XDG_CONFIG_DIRS", "XDG_DATA_DIRS"}) {
            environment.remove(QString::fromLatin1(name));
        }
        const QString home = this->home.path();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("XDG_STATE_HOME"),
                           home + QStringLiteral("/.local/state"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("GIO_USE_VFS"), QStringLiteral("local"));
        environment.insert(QStringLiteral("GIO_USE_VOLUME_MONITOR"), QStringLiteral("unix"));
        environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
        environment.insert(QStringLiteral("GTK_USE_PORTAL"), QStringLiteral("0"));
        environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
        environment.insert(QStringLiteral("GTK_A11Y"), QStringLiteral("none"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setChildProcessModifier([] { ::setsid(); });
        QStringList arguments = QStringList{QStringLiteral("--config-file=") + busConfig(),
                                            QStringLiteral("--")}
            + kind.command;
        if (kind.desktop)
            QDir().mkpath(desktopFolder());
        else
            arguments.append(folder);
        process.start(QStringLiteral("dbus-run-session"), arguments);
        process.waitForStarted(10000);
    }

    ~FileManager()
    {
        const qint64 group = process.processId();
        if (group > 0) {
            ::kill(-pid_t(group), SIGTERM);
            if (!process.waitForFinished(5000))
                ::kill(-pid_t(group), SIGKILL);
            // What the bus started may outlive the bus by a moment.
            ::kill(-pid_t(group), SIGKILL);
        }
        process.waitForFinished(5000);
    }

    QString problem() const
    {
        return process.state() == QProcess::NotRunning ? process.errorString() : QString();
    }

    // The folder a desktop shows.
    QString desktopFolder() const { return home.path() + QStringLiteral("/Desktop"); }

    // Waits until the program shows its window, then places it at geometry (there is no window
    // manager to do so) and returns where the window is now; an empty rectangle when it does not
    // get there. A desktop stays across the screen.
    QRect showWindowAt(const QRect &geometry)
    {
        const QSize screen = QGuiApplication::primaryScreen()->size();
        const auto found = [&] {
            window.clear();
            for (const QString &shown : visibleWindows()) {
                if (!kind.desktop || geometryOf(shown).size() == screen) {
                    window = shown;
                    break;
                }
            }
            return !window.isEmpty() || process.state() == QProcess::NotRunning;
        };
        if (!QTest::qWaitFor(found, 30000) || window.isEmpty())
            return {};
        if (kind.desktop)
            return geometryOf(window);
        xdotool({"windowmove", window, QString::number(geometry.x()), QString::number(geometry.y()),
                 "windowsize", window, QString::number(geometry.width()),
                 QString::number(geometry.height())});
        QRect placed;
        if (!QTest::qWaitFor([&] { return (placed = geometryOf(window)) == geometry; }, 10000))
            qWarning() << "the window stays at" << placed;
        return placed;
    }

    // The program's visible windows other than its main one, such as a menu it shows.
    QStringList otherWindows() const
    {
        QStringList windows = visibleWindows();
        windows.removeAll(window);
        return windows;
    }

private:
    QStringList visibleWindows() const
    {
        return xdotool({"search", "--onlyvisible", "--class", kind.windowClass})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // A session bus that starts no services: no indexer, no virtual file system daemon, nothing
    // that would outlive the file manager or load the machine.
    QString busConfig() const
    {
        const QString path = runtime.path() + QStringLiteral("/session.conf");
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(
                "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/"
                "busconfig.dtd\">\n<busconfig><type>session</type>"
                "<listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
                "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                "<allow eavesdrop=\"true\"/>"
                "<allow own=\"*\"/></policy></busconfig>\n");
        }
        return path;
    }

    static QString xdotool(const QStringList &arguments)
    {
        QProcess tool;
        tool.start(QStringLiteral("xdotool"), arguments);
        tool.waitForFinished(10000);
        return QString::fromLocal8Bit(tool.readAllStandardOutput());
    }

    static QRect geometryOf(const QString &window)
    {
        const QString shell = xdotool({"getwindowgeometry", "--shell", window});
        const auto value = [&](const char *name) {
            const QRegularExpression line(QStringLiteral("^%1=(\\d+)$").arg(QLatin1String(name)),
                                          QRegularExpression::MultilineOption);
            return line.match(shell).captured(1).toInt();
        };
        return QRect(value("X"), value("Y"), value("WIDTH"), value("HEIGHT"));
    }

    const FileManagerKind &kind;
    QTemporaryDir home;
    QTemporaryDir runtime;
    QProcess process;
    QString window;
};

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
    QTemporaryDir area;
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
