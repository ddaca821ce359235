// Exporting without the pointer, through a real window system: the X server's keyboard (XTest)
// selects in the catalogue, asks for Export to…, names the folder in the folder chooser (the
// toolkit's own) and picks from the context menu that the Menu key opens. What each writes is
// compared with what a drop of the same selection on the same folder writes.
#include "dirmodel.h"
#include "dirview.h"
#include "e2efixture.h"
#include "foldertree.h"
#include "lastexportfolder.h"
#include "mainwindow.h"
#include "velkview.h"
#include "xtestinput.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestKeyboardExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void exportToTheFolderChosen();
    void menuKeyExportsToTheLastFolder();
    void tabGoesFromTheCatalogueToTheFolderTree();
    void rightClickOpensTheMenu();

private:
    QStringList dropped(const QString &folder) const;

    QTemporaryDir settings;
    QString storeFolder;
    std::unique_ptr<XTestInput> input; // the keyboard and the pointer
    std::unique_ptr<QTemporaryDir> folders;
    std::unique_ptr<MainWindow> window;
    VELKView *catalogue = nullptr;
};

void TestKeyboardExport::initTestCase()
{
    const QString noInput = startInput(input);
    QVERIFY2(noInput.isEmpty(), qPrintable(noInput));
    QVERIFY(settings.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    storeFolder = storeFolderOfThisRun();
    QDir(storeFolder).removeRecursively();
    QVERIFY(fixtureStore().writeTo(storeFolder));
}

void TestKeyboardExport::init()
{
    folders = std::make_unique<QTemporaryDir>();
    QVERIFY(folders->isValid());
    window = std::make_unique<MainWindow>(storeFolder);
    catalogue = window->findChild<VELKView *>(QStringLiteral("velkView"));
    QVERIFY(catalogue);
    window->resize(900, 600);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTRY_COMPARE(QApplication::focusWidget(), catalogue);
}

void TestKeyboardExport::cleanup()
{
    window.reset();
    folders.reset();
    QFile::remove(settings.filePath(QStringLiteral("velk/velk-extractor.conf")));
}

// What a drop of the catalogue's selection on folder writes there.
QStringList TestKeyboardExport::dropped(const QString &folder) const
{
    DirModel model;
    model.setStore(catalogue->loadedStore());
    const std::unique_ptr<QMimeData> data(
        catalogue->model()->mimeData(catalogue->selectionModel()->selectedIndexes()));
    model.dropMimeData(data.get(), Qt::CopyAction, -1, -1, model.index(folder));
    return treeOf(folder);
}

void TestKeyboardExport::exportToTheFolderChosen()
{
    const QString chosen = folders->filePath(QStringLiteral("chosen"));
    const QString reference = folders->filePath(QStringLiteral("reference"));
    QVERIFY(QDir().mkpath(chosen));
    QVERIFY(QDir().mkpath(reference));
    LastExportFolder::remember(folders->path());

    // The catalogue's first group is current from the start: Space selects it.
    input->tap("Home");
    input->tap("space");
    QTRY_VERIFY(catalogue->selectionModel()->hasSelection());
    input->tap("e", true);
    QFileDialog *chooser = nullptr;
    QTRY_VERIFY((chooser = window->findChild<QFileDialog *>()) && chooser->isActiveWindow());
    QCOMPARE(chooser->directory().absolutePath(), folders->path());
    auto *name = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    QTRY_VERIFY(name->hasFocus());
    input->type(QStringLiteral("chosen"));
    QTRY_COMPARE(name->text(), QStringLiteral("chosen"));
    input->tap("Return");

    QTRY_VERIFY(!window->findChild<QFileDialog *>());
    QTRY_VERIFY(!treeOf(chosen).isEmpty());
    QCOMPARE(treeOf(chosen), dropped(reference));
    QCOMPARE(LastExportFolder::path(), chosen);
}

void TestKeyboardExport::menuKeyExportsToTheLastFolder()
{
    const QString last = folders->filePath(QStringLiteral("last"));
    const QString reference = folders->filePath(QStringLiteral("reference"));
    QVERIFY(QDir().mkpath(last));
    QVERIFY(QDir().mkpath(reference));
    LastExportFolder::remember(last);

    input->tap("End");
    QTRY_VERIFY(catalogue->selectionModel()->hasSelection());
    input->tap("Menu");
    QMenu *menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
    // One menu, though the platform reports the key both as a key and as a menu request.
    QCOMPARE(window->findChildren<QMenu *>().size(), 1);
    input->tap("Down");
    input->tap("Down");
    QTRY_COMPARE(menu->activeAction() ? menu->activeAction()->text() : QString(),
                 QStringLiteral("Export to \"%1\"").arg(last));
    input->tap("Return");

    QTRY_VERIFY(!QApplication::activePopupWidget());
    QTRY_VERIFY(!treeOf(last).isEmpty());
    QCOMPARE(treeOf(last), dropped(reference));
    QVERIFY(window->findChildren<QMenu *>().isEmpty());
}

void TestKeyboardExport::tabGoesFromTheCatalogueToTheFolderTree()
{
    input->tap("Tab");
    QTRY_COMPARE(QApplication::focusWidget(), window->findChild<DirView *>());
}

void TestKeyboardExport::rightClickOpensTheMenu()
{
    const QString group = QString::fromLatin1(fixtureDesigns.first().group);
    input->moveTo(catalogueSpot(catalogue, group));
    input->clickRightButton();
    QMenu *menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("Export to…"));
    input->tap("Escape");
    QTRY_VERIFY(!QApplication::activePopupWidget());
}

QTEST_MAIN(TestKeyboardExport)
#include "tst_e2e_keyboard.moc"
