// Dragging designs out of the tool's window into a real file manager's window (Debian's
// pcmanfm and Thunar), with the X server's pointer (XTest), under an X server of the test's
// own. The file manager runs as a program of its own on an empty folder, with a home and a
// runtime folder of its own; what it copies there must equal a drop of the same items on our
// own folder tree. A drag that stays over our folder tree must make no files for other
// programs.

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
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <memory>

namespace {

// A file manager from Debian, as a program of its own on one folder. It gets a home and a
// runtime folder of its own and no session bus, so that it starts no helper daemons (the
// virtual file system's, accessibility's, settings') that would outlive it, and uses the
// local file system directly. It is stopped with this object.
class FileManager
{
public:
    FileManager(const QString &program, const QString &windowClass, const QString &folder)
        : windowClass(windowClass)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME",
                                 "XDG_STATE_HOME", "QT_QPA_PLATFORM", "SESSION_MANAGER"}) {
            environment.remove(QString::fromLatin1(name));
        }
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
        environment.insert(QStringLiteral("GIO_USE_VFS"), QStringLiteral("local"));
        environment.insert(QStringLiteral("GIO_USE_VOLUME_MONITOR"), QStringLiteral("unix"));
        environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
        environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(program, {folder});
    }

    ~FileManager()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    QString problem() const
    {
        return process.state() == QProcess::NotRunning ? process.errorString() : QString();
    }

    // Waits until the program shows its window, then places it at geometry (there is no window
    // manager to do so) and returns where the window is now; an empty rectangle when it does not
    // get there.
    QRect showWindowAt(const QRect &geometry)
    {
        QString window;
        const auto found = [&] {
            window = xdotool({"search", "--onlyvisible", "--class", windowClass})
                         .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                         .value(0);
            return !window.isEmpty() || process.state() == QProcess::NotRunning;
        };
        if (!QTest::qWaitFor(found, 20000) || window.isEmpty())
            return {};
        xdotool({"windowmove", window, QString::number(geometry.x()), QString::number(geometry.y()),
                 "windowsize", window, QString::number(geometry.width()),
                 QString::number(geometry.height())});
        QRect placed;
        if (!QTest::qWaitFor([&] { return (placed = geometryOf(window)) == geometry; }, 10000))
            qWarning() << "the window stays at" << placed;
        return placed;
    }

private:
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

    const QString windowClass;
    QTemporaryDir home;
    QTemporaryDir runtime;
    QProcess process;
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
    QStringList dropOnOwnTree(const QString &path);
    QStringList dragOutFolders() const;
    int dragOutFolderCount() const;
    QString latestDragOutFolder() const;
    QDrag *newDrag();
    void scriptDrag(PointerScript &script, const QString &dragged, PointerScript::Where target,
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

// Whatever a drag did, the catalogue keeps every item and nothing warned.
void TestFileManagerDrag::cleanup()
{
    QString warningText;
    for (QMessageBox *box : window->findChildren<QMessageBox *>()) {
        warningText += box->text() + QLatin1Char('\n');
        box->close();
    }
    QCOMPARE(catalogueContents(velkView), catalogueAtStart);
    QVERIFY2(warningText.isEmpty(), qPrintable(QStringLiteral("warned: ") + warningText));
}

void TestFileManagerDrag::cleanupTestCase()
{
    window.reset();
    if (!dragOutBase.isEmpty())
        QVERIFY2(!QFileInfo::exists(dragOutBase), "the drag-out folders outlived the window");
    if (!storeFolder.isEmpty())
        QDir(storeFolder).removeRecursively();
}

void TestFileManagerDrag::dragIntoFileManager_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QString>("dragged");

    for (const auto &[program, windowClass] :
         {std::pair("pcmanfm", "pcmanfm"), std::pair("thunar", "thunar")}) {
        QTest::addRow("%s, group", program) << program << windowClass << "Gardens";
        QTest::addRow("%s, design", program)
            << program << windowClass << "Bathrooms/Small/Shower room";
    }
}

void TestFileManagerDrag::dragIntoFileManager()
{
    QFETCH(QString, program);
    QFETCH(QString, windowClass);
    QFETCH(QString, dragged);

    QTemporaryDir target;
    QVERIFY(target.isValid());
    FileManager fileManager(program, windowClass, target.path());
    QVERIFY2(fileManager.problem().isEmpty(), qPrintable(fileManager.problem()));
    const QRect wanted(640, 0, 620, 700);
    const QRect placed = fileManager.showWindowAt(wanted);
    QVERIFY2(placed == wanted,
             qPrintable(QStringLiteral("%1's window is not where it was put").arg(program)));
    // Blank space of the folder's view, below and right of where icons go.
    const QPoint dropSpot = placed.topLeft()
        + QPoint(placed.width() * 2 / 3, placed.height() * 2 / 3);

    const int foldersBefore = dragOutFolderCount();
    PointerScript script(*input);
    // While the pointer moves over its window the file manager asks for the files, then
    // answers that it takes a copy; the button goes up once it has held to that for a few
    // moves (its answer to a move may come after the next move).
    auto steady = std::make_shared<int>(0);
    scriptDrag(
        script, dragged, [=] { return dropSpot; },
        [=] {
            const bool accepts = dragOutFolderCount() > foldersBefore
                && targetAction == Qt::CopyAction;
            *steady = accepts ? *steady + 1 : 0;
            return *steady > 10;
        },
        QStringLiteral("%1 asks for the dragged files and accepts a copy").arg(program));
    if (QTest::currentTestFailed())
        return;
    play(script);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(dragOutFolderCount(), foldersBefore + 1);

    // The file manager copies after the drop, in the background. A copy: the files it copied
    // are still there.
    const QStringList expected = dropOnOwnTree(dragged);
    QVERIFY(!expected.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(treeOf(target.path()), expected, 20000);
    QCOMPARE(treeOf(latestDragOutFolder()), expected);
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
        script, QStringLiteral("Gardens"), inboxSpot,
        [&] { return dirView->indexAt(watcher.lastMove) == inboxIndex; },
        QStringLiteral("the folder tree sees the drag over \"inbox\""));
    if (!QTest::currentTestFailed())
        play(script);
    dirView->setRootIndex({});
    if (QTest::currentTestFailed())
        return;

    const QStringList expected = dropOnOwnTree(QStringLiteral("Gardens"));
    QVERIFY(!expected.isEmpty());
    QTRY_COMPARE(treeOf(inbox), expected);
    QCOMPARE(treeOf(dragOutBase), dragOutBefore);
}

// What a drop of the catalogue item at path writes into a fresh folder of our own tree.
QStringList TestFileManagerDrag::dropOnOwnTree(const QString &path)
{
    QTemporaryDir folder;
    const std::unique_ptr<QMimeData> data(velkView->mimeData({catalogueItem(velkView, path)}));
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

// Presses on the dragged item, drags it onto target in steps and releases the button there
// once overTarget holds.
void TestFileManagerDrag::scriptDrag(PointerScript &script, const QString &dragged,
                                     PointerScript::Where target,
                                     PointerScript::Condition overTarget, const QString &what)
{
    QVERIFY2(catalogueItem(velkView, dragged),
             qPrintable(dragged + QStringLiteral(" is not in the catalogue")));
    // A click on the window's margin first: a press where the previous press was, moments
    // before, would be a double click, which opens the item's name for editing.
    script.moveTo([this] { return window->centralWidget()->mapToGlobal(QPoint(2, 2)); });
    script.click();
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
