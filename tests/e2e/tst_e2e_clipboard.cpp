// Copy and Paste through a real window system: the X server's keyboard (XTest) selects in the
// catalogue, copies with Ctrl+C, moves to the folder tree with Tab and the arrows, and pastes
// with Ctrl+V; a real file manager from Debian (pcmanfm, Thunar) pastes what the catalogue
// copied, asking for it through the X clipboard. What each writes is compared with what a drop
// of the same items on a folder of our own writes.
#include "dirmodel.h"
#include "dirview.h"
#include "e2efixture.h"
#include "filemanager.h"
#include "foldertree.h"
#include "mainwindow.h"
#include "velkview.h"
#include "xtestinput.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMessageBox>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestClipboardExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void copyTabPasteWritesWhatADropWrites();
    void foundDesignIsCopiedAndPasted();
    void pasteIntoFileManager_data();
    void pasteIntoFileManager();

private:
    QStringList dropped() const;
    void copySelection();
    void pasteInto(const QString &folder);
    int dragOutFolderCount() const;

    QString storeFolder;
    std::unique_ptr<QTemporaryDir> settings;
    std::unique_ptr<QTemporaryDir> runtime; // this process's: the drag-out folders go there
    std::unique_ptr<XTestInput> input;
    std::unique_ptr<QTemporaryDir> area; // the folder tree's root, with a folder "inbox"
    std::unique_ptr<MainWindow> window;
    VELKView *catalogue = nullptr;
    DirView *tree = nullptr;
    DirModel *folders = nullptr;
};

void TestClipboardExport::initTestCase()
{
    const QString noInput = startInput(input);
    QVERIFY2(noInput.isEmpty(), qPrintable(noInput));
    settings = std::make_unique<QTemporaryDir>();
    runtime = std::make_unique<QTemporaryDir>();
    QVERIFY(settings->isValid() && runtime->isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings->path()));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
    storeFolder = storeFolderOfThisRun();
    QDir(storeFolder).removeRecursively();
    QVERIFY(fixtureStore().writeTo(storeFolder));
}

// The window on the left half of the screen, the catalogue folded and focused, the folder
// tree showing a folder of the test's own, whose one folder "inbox" is its first row.
void TestClipboardExport::init()
{
    area = std::make_unique<QTemporaryDir>();
    QVERIFY(area->isValid());
    QVERIFY(QDir(area->path()).mkdir(QStringLiteral("inbox")));
    window = std::make_unique<MainWindow>(storeFolder);
    catalogue = window->findChild<VELKView *>(QStringLiteral("velkView"));
    tree = window->findChild<DirView *>(QStringLiteral("dirView"));
    QVERIFY(catalogue && tree);
    folders = qobject_cast<DirModel *>(tree->QTreeView::model());
    QVERIFY(folders);
    window->setGeometry(0, 0, 620, 700);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTRY_COMPARE(QApplication::focusWidget(), catalogue);
    tree->setRootIndex(folders->index(area->path()));
    const QString inbox = area->filePath(QStringLiteral("inbox"));
    QTRY_VERIFY(tree->visualRect(folders->index(inbox)).isValid());
}

// Whatever was pasted, nothing warned.
void TestClipboardExport::cleanup()
{
    QString warningText;
    if (window) {
        for (QMessageBox *box : window->findChildren<QMessageBox *>())
            warningText += box->text() + QLatin1Char('\n');
    }
    window.reset();
    area.reset();
    QVERIFY2(warningText.isEmpty(), qPrintable(QStringLiteral("warned: ") + warningText));
}

void TestClipboardExport::cleanupTestCase()
{
    if (!storeFolder.isEmpty())
        QDir(storeFolder).removeRecursively();
}

// What a drop of the catalogue's selection writes into a fresh folder of our own tree.
QStringList TestClipboardExport::dropped() const
{
    QTemporaryDir folder;
    const std::unique_ptr<QMimeData> data(
        catalogue->model()->mimeData(catalogue->selectionModel()->selectedIndexes()));
    if (!folder.isValid()
        || !folders->dropMimeData(data.get(), Qt::CopyAction, -1, -1,
                                  folders->index(folder.path())))
        return {};
    return treeOf(folder.path());
}

// Ctrl+C on the catalogue, which has the keyboard.
void TestClipboardExport::copySelection()
{
    QCOMPARE(QApplication::focusWidget(), catalogue);
    input->tap("c", true);
    QTRY_VERIFY(QGuiApplication::clipboard()->mimeData()
                && QGuiApplication::clipboard()->mimeData()->hasFormat(
                    QStringLiteral("x-special/gnome-copied-files")));
}

// Tab to the folder tree, Home to its first row, folder, and Ctrl+V.
void TestClipboardExport::pasteInto(const QString &folder)
{
    input->tap("Tab");
    QTRY_COMPARE(QApplication::focusWidget(), tree);
    input->tap("Home");
    QTRY_COMPARE(folders->filePath(tree->currentIndex()), folder);
    input->tap("v", true);
}

int TestClipboardExport::dragOutFolderCount() const
{
    int count = 0;
    const QString base = runtime->filePath(QStringLiteral("velk-extractor-drag-out"));
    for (const QFileInfo &process : QDir(base).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        count += int(QDir(process.filePath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
    return count;
}

// Two groups, the first and the last, selected with the keyboard alone: Space selects, Ctrl
// moves the current row without selecting and Ctrl+Space adds it.
void TestClipboardExport::copyTabPasteWritesWhatADropWrites()
{
    const QString inbox = area->filePath(QStringLiteral("inbox"));
    input->tap("Home");
    input->tap("space");
    input->tap("End", true);
    input->tap("space", true);
    QTRY_COMPARE(catalogue->selectedItems().size(), 2);
    copySelection();
    pasteInto(inbox);

    QTRY_VERIFY(!treeOf(inbox).isEmpty());
    QCOMPARE(treeOf(inbox), dropped());
    QCOMPARE(dragOutFolderCount(), 0); // our own tree asks for no files
}

// Ctrl+F finds a design whose group is folded; Enter selects it, Escape closes the field.
void TestClipboardExport::foundDesignIsCopiedAndPasted()
{
    const QString inbox = area->filePath(QStringLiteral("inbox"));
    QVERIFY(!catalogueItem(catalogue, QStringLiteral("Bathrooms"))->isExpanded());
    input->tap("f", true);
    input->type(QStringLiteral("shower"));
    input->tap("Return");
    QTRY_VERIFY(catalogue->currentItem()
                && catalogue->currentItem()->text(0) == QStringLiteral("Shower room"));
    QCOMPARE(catalogue->selectedItems(),
             QList{catalogueItem(catalogue, QStringLiteral("Bathrooms/Small/Shower room"))});
    input->tap("Escape");
    QTRY_COMPARE(QApplication::focusWidget(), catalogue);
    copySelection();
    pasteInto(inbox);

    const QString file = inbox + QStringLiteral("/Shower room.mlt");
    QTRY_VERIFY(QFileInfo(file).isFile());
    QCOMPARE(treeOf(inbox), dropped());
}

void TestClipboardExport::pasteIntoFileManager_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("pcmanfm") << "pcmanfm";
    QTest::newRow("thunar") << "thunar";
}

// The first group and the last design copied; the file manager, given the keyboard and
// pressed Ctrl+V on, asks for the files: they are made then, once, and it copies them.
void TestClipboardExport::pasteIntoFileManager()
{
    QFETCH(QString, program);

    input->tap("Home");
    input->tap("space");
    catalogue->expandAll();
    input->tap("End", true);
    input->tap("space", true);
    QTRY_COMPARE(catalogue->selectedItems().size(), 2);
    copySelection();
    const QStringList expected = dropped();
    QVERIFY(!expected.isEmpty());
    QCOMPARE(dragOutFolderCount(), 0);

    QTemporaryDir target;
    QVERIFY(target.isValid());
    FileManager fileManager(*fileManagerKind(program), target.path());
    QVERIFY2(fileManager.problem().isEmpty(), qPrintable(fileManager.problem()));
    const QRect wanted(640, 0, 620, 700);
    const QRect placed = fileManager.showWindowAt(wanted);
    QVERIFY2(placed == wanted,
             qPrintable(QStringLiteral("%1's window is not where it was put").arg(program)));
    QVERIFY(fileManager.focusWindow());
    // A click on blank space of the folder's view gives the view the keyboard within the
    // window, rather than the location field, where Ctrl+V would paste text.
    input->moveTo(placed.topLeft() + QPoint(placed.width() * 2 / 3, placed.height() * 2 / 3));
    input->pressButton();
    input->releaseButton();
    input->tap("v", true);

    QTRY_COMPARE_WITH_TIMEOUT(treeOf(target.path()), expected, 20000);
    QCOMPARE(dragOutFolderCount(), 1);
}

QTEST_MAIN(TestClipboardExport)
#include "tst_e2e_clipboard.moc"
