/*
 * Drives a real MainWindow with synthesized keys, menu choices and clipboard copies, and compares
 * the files that appear with those a drop of the same selection writes. One small store is written
 * up front and read by every test, while each test row gets its own window and temporary folder. A
 * typical test selects items by their path of names, triggers an action, and then uses dropped()
 * as the reference. That helper reads the selection the catalogue has at that moment, so a test
 * that clears the selection has to restore it first. Slots ending in _data supply the rows for the
 * slot of the same name.
 */
#include "dirmodel.h"
#include "dirview.h"
#include "foldertree.h"
#include "lastexportfolder.h"
#include "mainwindow.h"
#include "storewriter.h"
#include "velkview.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Descends one level per name, comparing column 0 exactly, and returns null as soon as a name is
// missing or when the path is empty. With {"G", "T", "D"} it finds top-level G, its child T, then
// the D under T, not the D under S.
QTreeWidgetItem *itemAt(const QTreeWidget *view, const QStringList &path)
{
    QTreeWidgetItem *item = nullptr;
    for (const QString &name : path) {
        // A null item stands for the root here: the first name is looked up among the top-level
        // items, later names among the children of the last match.
        const int count = item ? item->childCount() : view->topLevelItemCount();
        QTreeWidgetItem *found = nullptr;
        // Stops at the first match, so among siblings with equal text the first one wins.
        for (int i = 0; i < count && !found; ++i) {
            QTreeWidgetItem *child = item ? item->child(i) : view->topLevelItem(i);
            if (child->text(0) == name)
                found = child;
        }
        // A miss has to end the walk: a null item carried into the next round would start the
        // search at the top level again.
        item = found;
        if (!item)
            return nullptr;
    }
    return item;
}

// The texts of the menu's first part: the view's own actions, before the window's.
QStringList actionTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator())
            break;
        // Hidden actions are left out, so positions in the result count only entries that can be
        // seen.
        if (action->isVisible())
            texts << action->text();
    }
    return texts;
}

} // namespace

// Receives the URLs that QDesktopServices would hand to the desktop.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Kept in order of arrival, so a URL opened twice shows up as two entries.
    QList<QUrl> opened;

public slots:
    // Called by its name, "open", through QDesktopServices::setUrlHandler, so it must stay a slot
    // taking one QUrl; renaming it would still compile but no URL would arrive.
    void open(const QUrl &url) { opened << url; }
};

// Qt Test runs the private slots in the order declared, apart from the three special ones:
// initTestCase runs once at the start, and init and cleanup run around every data row.
class TestCatalogueActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void exportToLastFolderWritesWhatADropWrites_data();
    void exportToLastFolderWritesWhatADropWrites();
    void exportToAsksAboutAFileWithOtherContent_data();
    void exportToAsksAboutAFileWithOtherContent();
    void exportToChoosesAFolderStartingAtTheLastOne();
    void nothingSelectedOpensNoChooser();
    void exportAsArchiveWritesWhatADropWrites_data();
    void exportAsArchiveWritesWhatADropWrites();
    void contextMenuKeysOpenTheMenu_data();
    void contextMenuKeysOpenTheMenu();
    void rightClickOpensTheMenu();
    void tabMovesBetweenTheViews();
    void newFolderIsMadeAndSelected();
    void newFolderRefusesBadNames_data();
    void newFolderRefusesBadNames();
    void openInFileManagerOpensTheCurrentFolder();
    void copyPutsWhatADragCarriesOnTheClipboard();
    void copyOutlivesTheWindow();
    void pasteWritesWhatADropWrites_data();
    void pasteWritesWhatADropWrites();
    void pasteIsOfferedOnlyForAPayload_data();
    void pasteIsOfferedOnlyForAPayload();

private:
    // A failed check in this helper or in showFolder returns from the helper alone; the calling
    // test carries on, already marked as failed.
    void select(const QList<QStringList> &paths);
    QStringList dropped(const QString &folder);
    void showFolder(const QString &path);
    QMenu *openMenuWith(QWidget *view, Qt::Key key, Qt::KeyboardModifiers modifiers);

    // Stands in for the user's configuration directory during the whole run, so its contents
    // outlast a single row.
    QTemporaryDir settings;
    QTemporaryDir store;
    // Holds whatever folders a row needs; replaced in init, deleted with its contents in cleanup.
    std::unique_ptr<QTemporaryDir> folders;
    std::unique_ptr<MainWindow> window;
    // This pointer and tree are borrowed from window and dangle once it is reset, until they are
    // looked up in a new one.
    VELKView *catalogue = nullptr;
    DirView *tree = nullptr;
};

void TestCatalogueActions::initTestCase()
{
    QVERIFY(settings.isValid());
    // Set before the first window exists, so that settings are read and written in the temporary
    // directory and not in the user's own.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    StoreWriter writer;
    // The names are group, subgroup and design. The result is G with S (D, E) and T (D), and H
    // with S (F). D and S each occur under two parents, so a name alone does not identify an item.
    writer.addDesign("G", "S", "D", {ComponentRecord{1, 1, 2, 3, 4, 0, 5}});
    writer.addDesign("G", "S", "E", {ComponentRecord{2, 6, 7, 8, 9, 0, 1}});
    writer.addDesign("G", "T", "D", {ComponentRecord{3, 1, 1, 1, 1, 0, 1}});
    writer.addDesign("H", "S", "F", {ComponentRecord{4, 2, 2, 2, 2, 0, 2}});
    QVERIFY(writer.writeTo(store.path()));
}

void TestCatalogueActions::init()
{
    // Makes a row independent of the folders remembered by earlier ones: rightClickOpensTheMenu
    // expects no last-folder entry although the row before it remembers one. The result is ignored
    // because the file need not exist yet.
    QFile::remove(settings.filePath(QStringLiteral("velk/velk-extractor.conf")));
    folders = std::make_unique<QTemporaryDir>();
    QVERIFY(folders->isValid());
    window = std::make_unique<MainWindow>(store.path());
    catalogue = window->findChild<VELKView *>();
    tree = window->findChild<DirView *>();
    window->show();
    // Shortcuts and QApplication::focusWidget() depend on an active window, so no key is sent
    // before the activation has been confirmed.
    QApplication::setActiveWindow(window.get());
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    catalogue->setFocus();
}

void TestCatalogueActions::cleanup()
{
    // The window goes first, while the folder its tree may be showing still exists.
    window.reset();
    folders.reset();
}

void TestCatalogueActions::select(const QList<QStringList> &paths)
{
    catalogue->clearSelection();
    for (const QStringList &path : paths) {
        QTreeWidgetItem *item = itemAt(catalogue, path);
        QVERIFY2(item, qPrintable(path.join(QLatin1Char('/'))));
        item->setSelected(true);
        // NoUpdate moves the current item without touching the selection. The default command
        // could reduce a selection such as G and H/S/F to the last item alone. The last path given
        // ends up current.
        catalogue->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    }
}

// What a drop of the catalogue's selection on folder writes there.
QStringList TestCatalogueActions::dropped(const QString &folder)
{
    // A model of its own, separate from the one in the window's tree, keeps the reference
    // independent of the view under test. It is given the catalogue's store so that both sides
    // export the same data.
    DirModel model;
    model.setStore(catalogue->loadedStore());
    // mimeData() returns a new object that belongs to the caller.
    const std::unique_ptr<QMimeData> data(
        catalogue->model()->mimeData(catalogue->selectionModel()->selectedIndexes()));
    // Row and column -1 mean a drop onto the folder itself, not between its entries. The return
    // value is not checked; a refused drop shows in the tree returned below.
    model.dropMimeData(data.get(), Qt::CopyAction, -1, -1, model.index(folder));
    return treeOf(folder);
}

// Returns null if no popup opened or if it is not a QMenu, which callers check. It relies on the
// menu opening without blocking: one run with exec() would hold keyClick until it closed.
QMenu *TestCatalogueActions::openMenuWith(QWidget *view, Qt::Key key,
                                          Qt::KeyboardModifiers modifiers)
{
    view->setFocus();
    QTest::keyClick(view, key, modifiers);
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

void TestCatalogueActions::exportToLastFolderWritesWhatADropWrites_data()
{
    QTest::addColumn<QList<QStringList>>("selection");
    QTest::newRow("a group") << QList<QStringList>{{"G"}};
    QTest::newRow("a subgroup") << QList<QStringList>{{"G", "S"}};
    QTest::newRow("a design") << QList<QStringList>{{"G", "T", "D"}};
    QTest::newRow("designs of two groups") << QList<QStringList>{{"G", "S", "E"}, {"H", "S", "F"}};
    // The design is already part of the selected group, so this row covers an overlapping
    // selection.
    QTest::newRow("a group and a design in it") << QList<QStringList>{{"H"}, {"H", "S", "F"}};
}

void TestCatalogueActions::exportToLastFolderWritesWhatADropWrites()
{
    QFETCH(QList<QStringList>, selection);
    const QString target = folders->filePath(QStringLiteral("target"));
    const QString reference = folders->filePath(QStringLiteral("reference"));
    QVERIFY(QDir().mkpath(target));
    QVERIFY(QDir().mkpath(reference));
    LastExportFolder::remember(target);
    select(selection);

    // The export is complete when keyClick returns, so the target is read straight away without
    // waiting.
    QTest::keyClick(catalogue, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);

    const QStringList exported = treeOf(target);
    // Without this, an export that wrote nothing would match a drop that wrote nothing.
    QVERIFY(!exported.isEmpty());
    QCOMPARE(exported, dropped(reference));
}

void TestCatalogueActions::exportToAsksAboutAFileWithOtherContent_data()
{
    // A key of 0 selects the button column instead. In files, an entry without " = mine" stands
    // for a file with the exported design's content: "Keep Both" expects that in D (2).mlt and
    // leaves D.mlt as the user had it.
    QTest::addColumn<int>("key");           // or 0
    QTest::addColumn<QString>("button");    // clicked where no key is given
    QTest::addColumn<QStringList>("files"); // the target's files then, "mine" for the user's
    QTest::newRow("Escape: nothing written")
        << int(Qt::Key_Escape) << QString() << QStringList{"D.mlt = mine"};
    QTest::newRow("Return: replaced") << int(Qt::Key_Return) << QString() << QStringList{"D.mlt"};
    QTest::newRow("Keep Both") << 0 << QStringLiteral("keepBoth")
                               << QStringList{"D (2).mlt", "D.mlt = mine"};
    QTest::newRow("Skip Them") << 0 << QStringLiteral("skip") << QStringList{"D.mlt = mine"};
}

// Export to the last folder over a file of the design's name with other content asks first,
// as a drop does, and does as answered.
void TestCatalogueActions::exportToAsksAboutAFileWithOtherContent()
{
    QFETCH(int, key);
    QFETCH(QString, button);
    QFETCH(QStringList, files);
    const QString target = folders->filePath(QStringLiteral("target"));
    const QString reference = folders->filePath(QStringLiteral("reference"));
    QVERIFY(QDir().mkpath(target));
    QVERIFY(QDir().mkpath(reference));
    QFile mine(target + QStringLiteral("/D.mlt"));
    QVERIFY(mine.open(QIODevice::WriteOnly) && mine.write("mine") == 4);
    // Closing flushes the four bytes, so the export finds the content on disk when it compares.
    mine.close();
    LastExportFolder::remember(target);
    select({{"G", "T", "D"}});
    // Takes everything after the first " = " of a line such as "D.mlt = content"; later separators
    // stay in the result. The reference folder is empty, so this drop meets no existing file.
    const QString design = dropped(reference).constFirst().section(QStringLiteral(" = "), 1);

    // The question is modal: answered from the event loop it runs.
    QString asked;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Ticks that come before the question is up, or while another modal window is active, are
        // ignored and the timer tries again.
        if (!box || box->objectName() != QLatin1String("existingFilesQuestion"))
            return;
        // Stopped before answering so that no later tick answers a second time.
        answer.stop();
        asked = box->text();
        if (key != 0)
            QTest::keyClick(box, Qt::Key(key));
        else
            box->findChild<QAbstractButton *>(button)->click();
    });
    // Has to be running before the key is sent, because keyClick does not return until the
    // question has been answered.
    answer.start(10);
    QTest::keyClick(catalogue, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);

    // Also proves that the question appeared: asked stays empty otherwise.
    QCOMPARE(asked, QStringLiteral("1 file in %1 already exists with other content.").arg(target));
    QStringList expected;
    // Turns the short row entries into full lines as treeOf gives them: "D.mlt = mine" becomes the
    // line for a file D.mlt containing mine, and "D (2).mlt" gets " = " and the reference content
    // appended.
    for (const QString &file : std::as_const(files)) {
        expected.append(
            file.endsWith(QStringLiteral(" = mine"))
                ? FolderTree::fileLine(file.section(QStringLiteral(" = "), 0, 0), "mine")
                : file + QStringLiteral(" = ") + design);
    }
    QCOMPARE(treeOf(target), expected);
}

void TestCatalogueActions::exportToChoosesAFolderStartingAtTheLastOne()
{
    const QString last = folders->filePath(QStringLiteral("last"));
    const QString chosen = folders->filePath(QStringLiteral("chosen"));
    const QString reference = folders->filePath(QStringLiteral("reference"));
    for (const QString &folder : {last, chosen, reference})
        QVERIFY(QDir().mkpath(folder));
    LastExportFolder::remember(last);
    select({{"G", "S"}});

    QTest::keyClick(catalogue, Qt::Key_E, Qt::ControlModifier);
    // The chooser can be looked up here because it opens without blocking the key press.
    auto *chooser = window->findChild<QFileDialog *>(QStringLiteral("exportFolderChooser"));
    QVERIFY(chooser);
    QVERIFY(chooser->isVisible());
    QCOMPARE(chooser->directory().absolutePath(), last);
    // Opening the chooser alone must not write anything.
    QVERIFY(treeOf(last).isEmpty());

    chooser->setDirectory(chosen);
    // fileNameEdit is the name field inside Qt's own file dialog; a native dialog would have no
    // such child.
    auto *name = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Return);

    // The export may finish after the key press returns, so this polls until something has been
    // written.
    QTRY_VERIFY(!treeOf(chosen).isEmpty());
    QCOMPARE(treeOf(chosen), dropped(reference));
    // The chosen folder replaces the remembered one, and the old one stays empty.
    QCOMPARE(LastExportFolder::path(), chosen);
    QVERIFY(treeOf(last).isEmpty());
}

void TestCatalogueActions::nothingSelectedOpensNoChooser()
{
    catalogue->clearSelection();
    QTest::keyClick(catalogue, Qt::Key_E, Qt::ControlModifier);
    // Looks for a file dialog of any name, so neither chooser may appear.
    QVERIFY(!window->findChild<QFileDialog *>());
}

void TestCatalogueActions::exportAsArchiveWritesWhatADropWrites_data()
{
    QTest::addColumn<QString>("typed");   // into the chooser's name field
    QTest::addColumn<QString>("archive"); // the archive's name
    // A typed name with a known archive ending is kept; "designs" has none and becomes
    // "designs.zip" through the chooser's selected filter.
    QTest::newRow("a name of a format") << "designs.tar.xz"
                                        << "designs.tar.xz";
    QTest::newRow("a name of none: the filter's") << "designs"
                                                  << "designs.zip";
}

// Export as Archive… from the context menu asks for a name and writes the archive of what a
// drop of the selection writes.
void TestCatalogueActions::exportAsArchiveWritesWhatADropWrites()
{
    QFETCH(QString, typed);
    QFETCH(QString, archive);
    const QString chosen = folders->filePath(QStringLiteral("chosen"));
    const QString extracted = folders->filePath(QStringLiteral("extracted"));
    const QString reference = folders->filePath(QStringLiteral("reference"));
    for (const QString &folder : {chosen, extracted, reference})
        QVERIFY(QDir().mkpath(folder));
    select({{"G"}, {"H", "S", "F"}});

    QMenu *menu = openMenuWith(catalogue, Qt::Key_F10, Qt::ShiftModifier);
    QVERIFY(menu);
    // Position 1 holds only while no last folder is remembered, since that entry would come
    // second. The two Down presses below count on the same order: the first reaches entry 0, the
    // second entry 1.
    QCOMPARE(actionTexts(menu).value(1), QStringLiteral("Export as Archive…"));
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    QFileDialog *chooser = nullptr;
    // Unlike the shortcut test, this waits for the chooser to appear after the menu entry has run.
    QTRY_VERIFY((chooser = window->findChild<QFileDialog *>("exportArchiveChooser")));
    QVERIFY(chooser->isVisible());
    chooser->setDirectory(chosen);
    auto *name = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    name->setFocus();
    QTest::keyClicks(name, typed);
    QTest::keyClick(name, Qt::Key_Return);

    const QString path = chosen + QLatin1Char('/') + archive;
    QTRY_VERIFY(QFile::exists(path));
    QTRY_VERIFY(!window->findChild<QFileDialog *>("exportArchiveChooser"));
    QProcess bsdtar;
    bsdtar.setWorkingDirectory(extracted);
    // bsdtar recognises the format from the content, so one command serves both rows. It must be
    // installed: if it cannot start, waitForFinished() returns false and the test fails.
    bsdtar.start(QStringLiteral("bsdtar"), {QStringLiteral("-xf"), path});
    QVERIFY(bsdtar.waitForFinished());
    QCOMPARE(bsdtar.exitCode(), 0);
    QCOMPARE(treeOf(extracted), dropped(reference));
    // The archive must be the only entry, hidden ones included, so no temporary file may remain
    // beside it.
    QCOMPARE(QDir(chosen).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{archive});
}

void TestCatalogueActions::contextMenuKeysOpenTheMenu_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("lastFolder");
    QTest::addColumn<int>("actionCount");
    // A remembered folder adds one entry, which is why the count goes from 3 to 4.
    QTest::newRow("Shift+F10, no last folder")
        << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false << 3;
    QTest::newRow("Menu, no last folder")
        << int(Qt::Key_Menu) << Qt::KeyboardModifiers() << false << 3;
    QTest::newRow("Shift+F10, a last folder")
        << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier) << true << 4;
}

void TestCatalogueActions::contextMenuKeysOpenTheMenu()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, lastFolder);
    QFETCH(int, actionCount);
    const QString last = folders->filePath(QStringLiteral("last"));
    if (lastFolder) {
        QVERIFY(QDir().mkpath(last));
        LastExportFolder::remember(last);
    }
    select({{"G"}});

    QMenu *menu = openMenuWith(catalogue, Qt::Key(key), modifiers);
    QVERIFY(menu);
    const QStringList texts = actionTexts(menu);
    QCOMPARE(texts.size(), actionCount);
    QCOMPARE(texts.first(), QStringLiteral("Export to…"));
    QCOMPARE(texts.last(), QStringLiteral("Copy"));
    if (lastFolder) {
        QCOMPARE(texts[1], QStringLiteral("Export to \"%1\"").arg(last));
        // Down to the second entry, and Return runs it: the group is exported there.
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        QTRY_VERIFY(!treeOf(last).isEmpty());
    } else {
        // The menu is closed by hand here, since no entry is run that would close it.
        QTest::keyClick(menu, Qt::Key_Escape);
    }
    // No popup may stay open to take the keys of the next row.
    QTRY_VERIFY(!QApplication::activePopupWidget());
}

void TestCatalogueActions::rightClickOpensTheMenu()
{
    select({{"G"}});
    // visualItemRect() is in viewport coordinates, so the event goes to the viewport and not to
    // the tree widget itself.
    const QPoint at = catalogue->visualItemRect(itemAt(catalogue, {"G"})).center();
    // As the window system reports a right click; tst_e2e_keyboard clicks for real.
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, catalogue->viewport()->mapToGlobal(at));
    // sendEvent() delivers at once, so the menu is already open on the next line.
    QApplication::sendEvent(catalogue->viewport(), &click);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QCOMPARE(actionTexts(menu),
             (QStringList{QStringLiteral("Export to…"), QStringLiteral("Export as Archive…"),
                          QStringLiteral("Copy")}));
    menu->close();
}

void TestCatalogueActions::tabMovesBetweenTheViews()
{
    // init() gave the catalogue the focus; the test depends on that starting point.
    QCOMPARE(QApplication::focusWidget(), catalogue);
    QTest::keyClick(catalogue, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), tree);
    QTest::keyClick(tree, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), catalogue);
}

void TestCatalogueActions::showFolder(const QString &path)
{
    // The qualified call uses QTreeView's model() directly, whatever DirView declares under that
    // name; the cast then gives access to the path lookups.
    auto *model = qobject_cast<DirModel *>(tree->QTreeView::model());
    QVERIFY(model);
    tree->setCurrentIndex(model->index(path));
    // Confirms that the path resolved to an entry; an invalid index would give a different path.
    QCOMPARE(model->filePath(tree->currentIndex()), path);
    tree->setFocus();
}

void TestCatalogueActions::newFolderIsMadeAndSelected()
{
    showFolder(folders->path());
    QTest::keyClick(tree, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    auto *dialog = window->findChild<QInputDialog *>(QStringLiteral("newFolderDialog"));
    QVERIFY(dialog);
    auto *name = dialog->findChild<QLineEdit *>();
    QVERIFY(name);
    // Typing replaces selected text, so a name already in the field does not end up in front of
    // the typed one.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Kitchens"));
    QTest::keyClick(name, Qt::Key_Return);

    const QString made = folders->filePath(QStringLiteral("Kitchens"));
    QVERIFY(QFileInfo(made).isDir());
    auto *model = qobject_cast<DirModel *>(tree->QTreeView::model());
    // The new folder must become current, not just exist.
    QCOMPARE(model->filePath(tree->currentIndex()), made);
}

void TestCatalogueActions::newFolderRefusesBadNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    // ".." and "a/b" would lead outside the current folder or below it; "there" is a valid name
    // that the test creates beforehand.
    QTest::newRow("dot dot") << QStringLiteral("..");
    QTest::newRow("a path") << QStringLiteral("a/b");
    QTest::newRow("already there") << QStringLiteral("there");
}

void TestCatalogueActions::newFolderRefusesBadNames()
{
    QFETCH(QString, name);
    QVERIFY(QDir(folders->path()).mkdir(QStringLiteral("there")));
    // Taken after "there" has been made, so that the final comparison shows only what the dialog
    // changed.
    const QStringList before = treeOf(folders->path());
    showFolder(folders->path());
    QTest::keyClick(tree, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    auto *dialog = window->findChild<QInputDialog *>(QStringLiteral("newFolderDialog"));
    QVERIFY(dialog);
    auto *edit = dialog->findChild<QLineEdit *>();
    edit->selectAll();
    // The empty row types nothing, so any text already in the field has to be deleted explicitly
    // or it would be submitted.
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, name);
    QTest::keyClick(edit, Qt::Key_Return);

    // The refusal is reported in a message box; only once it is there can the folder be compared,
    // to show that nothing was made.
    QTRY_VERIFY(window->findChild<QMessageBox *>());
    QCOMPARE(treeOf(folders->path()), before);
}

void TestCatalogueActions::openInFileManagerOpensTheCurrentFolder()
{
    UrlCatcher catcher;
    // From here file URLs go to the catcher and no real file manager starts. The handler is
    // removed again as soon as the menu entry has run, since the catcher is local to this test.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    showFolder(folders->path());
    QMenu *menu = openMenuWith(tree, Qt::Key_F10, Qt::ShiftModifier);
    QVERIFY(menu);
    QCOMPARE(actionTexts(menu),
             (QStringList{QStringLiteral("New Folder…"), QStringLiteral("Open in File Manager"),
                          QStringLiteral("Paste")}));
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // Comparing the whole list also checks that the folder was opened exactly once.
    QCOMPARE(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(folders->path())});
}

// Ctrl+C on the catalogue: the drag's own data, its files offered but not made, and the
// copied names as text in place of the current item's name alone.
void TestCatalogueActions::copyPutsWhatADragCarriesOnTheClipboard()
{
    // Cleared first so that data left by an earlier test cannot satisfy the checks.
    QGuiApplication::clipboard()->clear();
    select({{"G", "S", "D"}, {"H"}});
    QTest::keyClick(catalogue, Qt::Key_C, Qt::ControlModifier);
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    QVERIFY(copied);
    QCOMPARE(copied->formats(),
             (QStringList{"velk/mlt", "text/uri-list", "x-special/gnome-copied-files",
                          "application/x-velk-store", "text/plain"}));
    QCOMPARE(copied->text(), QStringLiteral("D\nH"));
    // Builds the data a drag would carry from the same selection, to compare the two design
    // payloads byte for byte. The text is left out because the copy replaces it on purpose.
    const std::unique_ptr<QMimeData> dragged(
        catalogue->model()->mimeData(catalogue->selectionModel()->selectedIndexes()));
    QCOMPARE(copied->data("velk/mlt"), dragged->data("velk/mlt"));
    QCOMPARE(copied->data("application/x-velk-store"), dragged->data("application/x-velk-store"));
}

// The clipboard keeps the copy after the window has gone, with the folders its files would be
// made in: what needs no window is still there, and no file is offered.
void TestCatalogueActions::copyOutlivesTheWindow()
{
    select({{"G"}});
    QTest::keyClick(catalogue, Qt::Key_C, Qt::ControlModifier);
    // Kept as a byte array of its own, since the clipboard's data object is fetched anew once the
    // window has gone.
    const QByteArray payload = QGuiApplication::clipboard()->mimeData()->data("velk/mlt");
    QVERIFY(!payload.isEmpty());
    window.reset();
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    QVERIFY(copied);
    // The two formats that refer to files, text/uri-list and x-special/gnome-copied-files, are
    // gone; the payloads and the text remain.
    QCOMPARE(copied->formats(),
             (QStringList{"velk/mlt", "application/x-velk-store", "text/plain"}));
    QVERIFY(copied->urls().isEmpty());
    QCOMPARE(copied->data("velk/mlt"), payload);

    // A window opened since pastes it.
    window = std::make_unique<MainWindow>(store.path());
    // Only tree is looked up again. catalogue still points into the destroyed window and must not
    // be used in the rest of this test.
    tree = window->findChild<DirView *>();
    window->show();
    QApplication::setActiveWindow(window.get());
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    showFolder(folders->path());
    QTest::keyClick(tree, Qt::Key_V, Qt::ControlModifier);
    // Folders are listed with a trailing slash. value(0) gives an empty string when nothing was
    // pasted, so the comparison fails instead of reading past the end.
    QCOMPARE(treeOf(folders->path()).value(0), QStringLiteral("G/"));
}

void TestCatalogueActions::pasteWritesWhatADropWrites_data()
{
    QTest::addColumn<QList<QStringList>>("copied");
    QTest::newRow("a group") << QList<QStringList>{{"G"}};
    QTest::newRow("a design and a subgroup of two groups")
        << QList<QStringList>{{"G", "T", "D"}, {"H", "S"}};
}

// Ctrl+C on the catalogue, then Ctrl+V on the folder tree.
void TestCatalogueActions::pasteWritesWhatADropWrites()
{
    QFETCH(QList<QStringList>, copied);
    const QString pasted = folders->filePath(QStringLiteral("pasted"));
    const QString reference = folders->filePath(QStringLiteral("reference"));
    QVERIFY(QDir().mkpath(pasted));
    QVERIFY(QDir().mkpath(reference));
    select(copied);
    QTest::keyClick(catalogue, Qt::Key_C, Qt::ControlModifier);
    catalogue->clearSelection(); // the paste reads the clipboard, not the selection
    showFolder(pasted);
    QTest::keyClick(tree, Qt::Key_V, Qt::ControlModifier);
    const QStringList written = treeOf(pasted);
    QVERIFY(!written.isEmpty());
    // Selected again because dropped() reads the selection, which was cleared before the paste.
    select(copied);
    QCOMPARE(written, dropped(reference));
}

void TestCatalogueActions::pasteIsOfferedOnlyForAPayload_data()
{
    QTest::addColumn<bool>("payload");
    QTest::newRow("designs copied") << true;
    QTest::newRow("text copied") << false;
}

void TestCatalogueActions::pasteIsOfferedOnlyForAPayload()
{
    QFETCH(bool, payload);
    if (payload) {
        select({{"H"}});
        QTest::keyClick(catalogue, Qt::Key_C, Qt::ControlModifier);
    } else {
        // The text is the name of an existing group, so this row shows that a matching name is not
        // enough without the design data.
        QGuiApplication::clipboard()->setText(QStringLiteral("H"));
    }
    showFolder(folders->path());
    QMenu *menu = openMenuWith(tree, Qt::Key_F10, Qt::ShiftModifier);
    QVERIFY(menu);
    QCOMPARE(menu->actions().last()->text(), QStringLiteral("Paste"));
    QCOMPARE(menu->actions().last()->isEnabled(), payload);
    // Closes the menu so that the next key reaches the tree. The shortcut is then tried in both
    // rows: with plain text on the clipboard it must write nothing, just as the menu entry is
    // disabled.
    QTest::keyClick(menu, Qt::Key_Escape);
    QTest::keyClick(tree, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(treeOf(folders->path()).isEmpty(), !payload);
}

// Supplies main() with the application object that the widgets need. The moc output is included
// below because classes with Q_OBJECT are defined in this source file rather than in a header.
QTEST_MAIN(TestCatalogueActions)
#include "tst_catalogueactions.moc"
