// A drag held still over a folder while other programs make and remove folders beside it,
// through a real window system: the X server's pointer (XTest) drags a design onto a folder of
// the folder tree, rests there while folders come or go in the rows above it, and lets go. The
// rows under the hand stay where they are, so the drop lands in the folder the hand rested on.

#include "dirview.h"
#include "e2efixture.h"
#include "foldertree.h"
#include "mainwindow.h"
#include "mltreference.h"
#include "pointerscript.h"
#include "velkview.h"
#include "xtestinput.h"

#include <QDir>
#include <QFileSystemModel>
#include <QTest>

#include <memory>

class TestBusyFolderDrop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void heldDragLandsWhereTheHandRests_data();
    void heldDragLandsWhereTheHandRests();
    void heldDragUnfoldsFolderAfterFolder();

private:
    // Adds to script a drag of the catalogue item at design that glides to the folder target.
    void scriptDragTowards(PointerScript &script, const QString &design, const QString &target);
    // Adds the release and the drag's end to script, and plays it; a step that fails fails the
    // test function.
    void releaseAndPlay(PointerScript &script);

    std::unique_ptr<XTestInput> input;
    FixtureWindow fixture;
    MainWindow *window = nullptr;
    VELKView *velkView = nullptr;
    QFileSystemModel *folders = nullptr;
    FolderTreeDrops *drops = nullptr;
};

void TestBusyFolderDrop::initTestCase()
{
    const QString noInput = startInput(input);
    QVERIFY2(noInput.isEmpty(), qPrintable(noInput));
    const QString notShown = fixture.show();
    QVERIFY2(notShown.isEmpty(), qPrintable(notShown));
    window = fixture.window.get();
    velkView = fixture.velkView;
    drops = fixture.drops.get();
    folders = qobject_cast<QFileSystemModel *>(fixture.dirView->QTreeView::model());
    QVERIFY(folders);
}

void TestBusyFolderDrop::cleanup()
{
    drops->removeArea();
}

void TestBusyFolderDrop::releaseAndPlay(PointerScript &script)
{
    script.releaseButton();
    script.waitUntil([this] { return !isCatalogueDragRunning(velkView); },
                     QStringLiteral("the drag ends"));
    script.start();
    QTRY_VERIFY_WITH_TIMEOUT(script.isFinished(), 60000);
    QVERIFY2(script.failure().isEmpty(), qPrintable(script.failure()));
}

void TestBusyFolderDrop::scriptDragTowards(PointerScript &script, const QString &design,
                                           const QString &target)
{
    scriptCatalogueDragStart(script, *window, velkView, design);
    script.glideTo([=] { return drops->spot(target); }, 12);
}

void TestBusyFolderDrop::heldDragLandsWhereTheHandRests_data()
{
    // Folders of the drop area that sort before "second": there before the drag, and made or
    // removed while the hand rests on "second".
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("made");
    QTest::addColumn<QStringList>("removed");

    const QStringList five{"a-0", "a-1", "a-2", "a-3", "a-4"};
    QTest::newRow("folders made above") << QStringList() << five << QStringList();
    QTest::newRow("folders removed above") << five << QStringList() << five;
    QTest::newRow("folders made and removed above")
        << QStringList{"a-0", "a-1"} << QStringList{"a-5", "a-6", "a-7"}
        << QStringList{"a-0", "a-1"};
}

void TestBusyFolderDrop::heldDragLandsWhereTheHandRests()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, made);
    QFETCH(QStringList, removed);

    // Folders below "third" too, so that a drop a few rows off still lands in the drop area.
    const QStringList below{"z-0", "z-1", "z-2", "z-3", "z-4"};
    drops->newArea(before + QStringList{"second", "third"} + below, QStringLiteral("second"));
    if (QTest::currentTestFailed())
        return;
    const QString target = drops->area(QStringLiteral("second"));
    QStringList after = before + made;
    for (const QString &folder : std::as_const(removed))
        after.removeAll(folder);
    // The rows above "second" once the model has read the change and sorted it in.
    const auto changeShown = [=] {
        const QModelIndex area = folders->index(drops->area());
        return folders->rowCount(area) == after.size() + 2 + below.size()
            && folders->index(target).row() == after.size();
    };
    const QString design = QStringLiteral("Kitchens/Galley/Compact galley");
    bool changed = false;

    PointerScript script(*input);
    scriptDragTowards(script, design, target);
    script.moveUntil([=] { return drops->spot(target); },
                     [=] { return drops->sawDragOver(target); },
                     QStringLiteral("the folder tree sees the drag over \"second\""));
    // From here on the hand is still: no motion until the release.
    script.waitUntil(
        [&] {
            if (!changed) {
                changed = true;
                for (const QString &folder : std::as_const(made))
                    QDir(drops->area()).mkdir(folder);
                for (const QString &folder : std::as_const(removed))
                    QDir(drops->area()).rmdir(folder);
            }
            return changeShown();
        },
        QStringLiteral("the folder tree shows the folders made and removed beside \"second\""));
    releaseAndPlay(script);
    if (QTest::currentTestFailed())
        return;

    QStringList tree{QStringLiteral("second/"), QStringLiteral("second/Compact galley.mlt"),
                     QStringLiteral("third/")};
    for (const QString &folder : after + below)
        tree.append(folder + QLatin1Char('/'));
    tree.sort();
    QTRY_COMPARE(FolderTree::linesOf(drops->area(), FolderTree::Files::PathsOnly), tree);
    QFile mlt(target + QStringLiteral("/Compact galley.mlt"));
    QVERIFY(mlt.open(QIODevice::ReadOnly));
    const FixtureDesign &compact = fixtureDesigns.first();
    QCOMPARE(mlt.readAll(), MltReference::mltOf(fixtureRecords(compact.seed, compact.distinct)));
}

// A drag held over a folded folder unfolds it while a folder beside it goes, and then, held
// over a folded folder inside it, unfolds that one too; the drop there lands in it.
void TestBusyFolderDrop::heldDragUnfoldsFolderAfterFolder()
{
    drops->newArea({"a-0", "second/inner/deeper", "third"}, QStringLiteral("second"));
    if (QTest::currentTestFailed())
        return;
    const QString target = drops->area(QStringLiteral("second"));
    const QString inner = target + QStringLiteral("/inner");
    const DirView *dirView = fixture.dirView;
    const auto unfolded = [=](const QString &path) {
        return
            [=] { return drops->sawDragOver(path) && dirView->isExpanded(folders->index(path)); };
    };
    const QString design = QStringLiteral("Gardens/Beds/Herb bed");
    bool removed = false;

    PointerScript script(*input);
    scriptDragTowards(script, design, target);
    script.moveUntil([=] { return drops->spot(target); },
                     [&] {
                         if (!drops->sawDragOver(target))
                             return false;
                         if (!removed)
                             removed = QDir(drops->area()).rmdir(QStringLiteral("a-0"));
                         return removed;
                     },
                     QStringLiteral("the folder tree sees the drag over \"second\""));
    script.waitUntil(unfolded(target), QStringLiteral("\"second\" unfolds under the drag"));
    script.glideTo([=] { return drops->spot(inner); }, 4);
    script.moveUntil([=] { return drops->spot(inner); }, unfolded(inner),
                     QStringLiteral("\"inner\" unfolds under the drag"));
    releaseAndPlay(script);
    if (QTest::currentTestFailed())
        return;

    QTRY_COMPARE(FolderTree::linesOf(drops->area(), FolderTree::Files::PathsOnly),
                 (QStringList{"second/", "second/inner/", "second/inner/Herb bed.mlt",
                              "second/inner/deeper/", "third/"}));
}

QTEST_MAIN(TestBusyFolderDrop)
#include "tst_e2e_busyfolder.moc"
