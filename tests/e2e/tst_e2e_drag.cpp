// The whole job through a real window system: the tool's window on a store of our own, with
// the X server's pointer and keyboard (XTest) selecting catalogue items and dragging them onto
// folders of the folder tree. Every position comes from the views, so the test holds for any
// font, style and window placement.

#include "dirmodel.h"
#include "dirview.h"
#include "e2efixture.h"
#include "exportnotice.h"
#include "exportrunner.h"
#include "foldertree.h"
#include "mainwindow.h"
#include "mltreference.h"
#include "pointerscript.h"
#include "storewriter.h"
#include "velkview.h"
#include "xtestinput.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QDrag>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QImage>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSizeF>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <functional>
#include <memory>

namespace {

// A group of many designs, saved after the fixture's designs for the case that cancels its
// drop: the whole drop lasts about four seconds here, long enough to watch and cancel. Its
// designs share ManyContents blocks of records, each of many repeats of a few records, so the
// store stays small and the files tiny.
constexpr char ManyGroup[] = "Warehouse";
constexpr int ManyDesigns = 20000;
constexpr int ManyContents = 8;
constexpr int ManyRecords = 100000;

QString crateName(int i)
{
    return QStringLiteral("Crate %1").arg(i, 5, 10, QLatin1Char('0'));
}

// Counts what reaches a window as a whole, before any widget in it: paints of one widget, and
// mouse button releases of the window's platform window (which the window's widgets may then
// be kept from).
class InputCounter : public QObject
{
public:
    QObject *painted = nullptr;
    QObject *window = nullptr;
    int paints = 0;
    int releases = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == painted && event->type() == QEvent::Paint)
            ++paints;
        if (watched == window && event->type() == QEvent::MouseButtonRelease)
            ++releases;
        return false;
    }
};

} // namespace

using RowSpot = FolderTreeDrops::RowSpot;
Q_DECLARE_METATYPE(RowSpot)

class TestDragAndDrop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void dragLandsInFolderUnderPointer_data();
    void dragLandsInFolderUnderPointer();
    void dragReleasedOverBlankSpaceCreatesNothing();
    void heldDragUnfoldsFoldedFolder();
    void cancelledDropOfManyDesigns();

private:
    QStringList selectedPaths() const;
    bool isDragRunning() const;
    void scriptDrag(PointerScript &script, const QStringList &dragged, bool shift,
                    PointerScript::Where target, PointerScript::Condition overTarget,
                    const QString &what,
                    const std::function<void(PointerScript &)> &whileDropping = {},
                    const std::function<void(PointerScript &)> &onTheWay = {});
    void play(PointerScript &script);

    QString storeFolder;
    QSizeF dragPictureSize;                 // of the drag scriptDrag began last
    QHash<QString, QByteArray> expectedMlt; // by design name
    std::unique_ptr<XTestInput> input;
    std::unique_ptr<MainWindow> window;
    VELKView *velkView = nullptr;
    DirView *dirView = nullptr;
    QFileSystemModel *folders = nullptr;
    std::unique_ptr<FolderTreeDrops> drops;
    QStringList catalogueAtStart;

    // The store saved by its own application while the window is open.
private slots:
    void catalogueFollowsStoreSavedMeanwhile();
    void storeSavedWhileTheDragIsOnItsWay();

private:
    void restoreFixtureStore();
};

void TestDragAndDrop::initTestCase()
{
    const QString noInput = startInput(input);
    QVERIFY2(noInput.isEmpty(), qPrintable(noInput));

    StoreWriter store;
    for (const FixtureDesign &design : fixtureDesigns) {
        const QList<ComponentRecord> records = fixtureRecords(design.seed, design.distinct);
        store.addDesign(design.group, design.subgroup, design.name, records);
        expectedMlt.insert(QString::fromLatin1(design.name), MltReference::mltOf(records));
    }
    storeFolder = storeFolderOfThisRun();
    QDir(storeFolder).removeRecursively();
    QVERIFY(store.writeTo(storeFolder));

    window = std::make_unique<MainWindow>(storeFolder);
    velkView = window->findChild<VELKView *>(QStringLiteral("velkView"));
    dirView = window->findChild<DirView *>(QStringLiteral("dirView"));
    QVERIFY(velkView && dirView);
    folders = qobject_cast<QFileSystemModel *>(dirView->QTreeView::model());
    QVERIFY(folders);
    drops = std::make_unique<FolderTreeDrops>(dirView);

    // Wide, as a user would make it: each level of the folder tree indents its rows, and the
    // drop area lies as deep as the build tree does.
    window->resize(1200, 700);
    QVERIFY(showExpanded(*window, catalogueAtStart));
    QCOMPARE(catalogueAtStart.size(), 3 + 5 + 7);
    for (const QString &path : catalogueAtStart) {
        const QTreeWidgetItem *item = catalogueItem(velkView, path);
        QVERIFY2(velkView->viewport()->rect().contains(velkView->visualItemRect(item)),
                 qPrintable(path + QStringLiteral(" lies outside the catalogue's view")));
    }
}

// A fresh drop area with three empty folders, shown in the folder tree.
void TestDragAndDrop::init()
{
    drops->newArea({QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")},
                   QStringLiteral("second"));
}

// Whatever a drag proposed, the catalogue keeps every item, and a drop that succeeded warns of
// nothing.
void TestDragAndDrop::cleanup()
{
    const QStringList catalogue = catalogueContents(velkView);
    const QList<QMessageBox *> warnings = window->findChildren<QMessageBox *>();
    QString warningText;
    for (QMessageBox *box : warnings) {
        warningText += box->text() + QLatin1Char('\n');
        box->close();
    }
    drops->removeArea();
    QCOMPARE(catalogue, catalogueAtStart);
    QVERIFY2(warningText.isEmpty(), qPrintable(QStringLiteral("warned: ") + warningText));
}

void TestDragAndDrop::cleanupTestCase()
{
    drops.reset();
    window.reset();
    if (!storeFolder.isEmpty())
        QDir(storeFolder).removeRecursively();
}

void TestDragAndDrop::dragLandsInFolderUnderPointer_data()
{
    QTest::addColumn<QStringList>("dragged");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<RowSpot>("spot");
    QTest::addColumn<QStringList>("files"); // expected in the drop folder

    QTest::newRow("design") << QStringList{"Kitchens/Galley/Galley with pantry"} << false
                            << RowSpot::Middle << QStringList{"Galley with pantry.mlt"};
    QTest::newRow("design, Shift held") << QStringList{"Bathrooms/Small/Shower room"} << true
                                        << RowSpot::Middle << QStringList{"Shower room.mlt"};
    QTest::newRow("group, at the row's upper edge")
        << QStringList{"Gardens"} << false << RowSpot::UpperEdge
        << QStringList{"Gardens/Terrace/Sun terrace.mlt", "Gardens/Beds/Herb bed.mlt",
                       "Gardens/Beds/Rose bed.mlt"};
    QTest::newRow("group, Shift held, at the row's lower edge")
        << QStringList{"Kitchens"} << true << RowSpot::LowerEdge
        << QStringList{"Kitchens/Galley/Compact galley.mlt",
                       "Kitchens/Galley/Galley with pantry.mlt",
                       "Kitchens/Island/Breakfast bar.mlt"};
    QTest::newRow("subgroup and design selected with Ctrl")
        << QStringList{"Gardens/Beds", "Kitchens/Island/Breakfast bar"} << false << RowSpot::Middle
        << QStringList{"Beds/Herb bed.mlt", "Beds/Rose bed.mlt", "Breakfast bar.mlt"};
}

void TestDragAndDrop::dragLandsInFolderUnderPointer()
{
    QFETCH(QStringList, dragged);
    QFETCH(bool, shift);
    QFETCH(RowSpot, spot);
    QFETCH(QStringList, files);

    // The middle one of three folders, so that a drop one row off shows.
    const QString target = drops->area(QStringLiteral("second"));
    // The catalogue offers a copy only, so Shift, which asks for a move, still gets a copy.
    PointerScript script(*input);
    scriptDrag(
        script, dragged, shift, [=] { return drops->spot(target, spot); },
        [=] { return drops->sawDragOver(target) && drops->lastProposedAction == Qt::CopyAction; },
        QStringLiteral("the folder tree sees the drag over \"second\", proposing a copy"));
    if (QTest::currentTestFailed())
        return;
    play(script);
    if (QTest::currentTestFailed())
        return;
    // One line of text, however many rows were dragged and however far apart they are.
    QVERIFY2(dragPictureSize.height() > 0
                 && dragPictureSize.height() < 2 * velkView->fontMetrics().height(),
             qPrintable(QStringLiteral("drag picture %1 high").arg(dragPictureSize.height())));

    QStringList expectedTree{"first/", "second/", "third/"};
    for (const QString &file : std::as_const(files)) {
        QString path = QStringLiteral("second/") + file;
        expectedTree.append(path);
        while ((path = path.left(path.lastIndexOf(QLatin1Char('/')))) != QLatin1String("second"))
            expectedTree.append(path + QLatin1Char('/'));
    }
    expectedTree.removeDuplicates();
    expectedTree.sort();
    QTRY_COMPARE_WITH_TIMEOUT(FolderTree::linesOf(drops->area(), FolderTree::Files::PathsOnly),
                              expectedTree, 5000);
    for (const QString &file : std::as_const(files)) {
        QFile mlt(target + QLatin1Char('/') + file);
        QVERIFY(mlt.open(QIODevice::ReadOnly));
        const QString design = QFileInfo(file).completeBaseName();
        QVERIFY2(mlt.readAll() == expectedMlt.value(design),
                 qPrintable(file + QStringLiteral(" does not hold the bytes of ") + design));
    }
}

void TestDragAndDrop::dragReleasedOverBlankSpaceCreatesNothing()
{
    // Folded up, the folder tree is the file system's root alone, with blank space below it.
    dirView->collapseAll();
    const QModelIndex root = folders->index(QDir::rootPath());
    QTRY_VERIFY(dirView->visualRect(root).isValid());
    const int blankTop = dirView->visualRect(root).bottom() + 1;
    QVERIFY2(dirView->viewport()->height() - blankTop > 40,
             "the folder tree has no blank space below its last row");
    const auto blankSpot = [this, blankTop] {
        const QRect viewport = dirView->viewport()->rect();
        return dirView->viewport()->mapToGlobal(
            QPoint(viewport.center().x(), (blankTop + viewport.bottom()) / 2));
    };
    // A drop that fell through to the tree's one row would land in the root.
    const QStringList rootBefore = QDir::root().entryList(QDir::AllEntries | QDir::NoDotAndDotDot
                                                          | QDir::Hidden | QDir::System);

    PointerScript script(*input);
    scriptDrag(
        script, {QStringLiteral("Gardens")}, false, blankSpot,
        [=] {
            return drops->moves > 0 && drops->lastMove.y() >= blankTop
                && !dirView->indexAt(drops->lastMove).isValid();
        },
        QStringLiteral("the folder tree sees the drag over its blank space"));
    if (QTest::currentTestFailed())
        return;
    play(script);
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(FolderTree::linesOf(drops->area(), FolderTree::Files::PathsOnly),
             (QStringList{"first/", "second/", "third/"}));
    QCOMPARE(QDir::root().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                    | QDir::System),
             rootBefore);
}

// A drag held over a folded folder frames its row in the highlight colour and unfolds it; a
// hand that then rests there, quite still, leaves it unfolded, so that the rows stay where
// the hand aims. The drop there then lands in it as any drop does.
void TestDragAndDrop::heldDragUnfoldsFoldedFolder()
{
    const QString target = drops->area(QStringLiteral("second"));
    QVERIFY(QDir(target).mkdir(QStringLiteral("inner")));
    const QPersistentModelIndex targetIndex = folders->index(target);
    QTRY_VERIFY(folders->hasChildren(targetIndex));
    dirView->collapse(targetIndex);
    QVERIFY(!dirView->isExpanded(targetIndex));

    const auto spot = [=] { return drops->spot(target, RowSpot::Middle); };
    const auto unfolded = [=] {
        if (!drops->sawDragOver(target))
            return false;
        const QImage painted = dirView->viewport()->grab().toImage();
        const QPoint frame(1, dirView->visualRect(targetIndex).center().y());
        return painted.pixelColor(frame) == dirView->palette().color(QPalette::Highlight)
            && dirView->isExpanded(targetIndex);
    };
    auto rest = std::make_shared<QElapsedTimer>();
    PointerScript script(*input);
    scriptDrag(script, {QStringLiteral("Gardens")}, false, spot, unfolded,
               QStringLiteral("the folder tree frames and unfolds \"second\" under the drag"), {},
               [=](PointerScript &onTheWay) {
                   onTheWay.glideTo(spot, 12);
                   onTheWay.moveUntil(
                       spot, [=] { return drops->sawDragOver(target); },
                       QStringLiteral("the folder tree sees the drag over "
                                      "\"second\""));
                   onTheWay.waitUntil(unfolded,
                                      QStringLiteral("\"second\" unfolds under the drag"));
                   // One more motion, then none for several times the unfolding's wait.
                   onTheWay.moveTo([=] {
                       rest->start();
                       return spot() + QPoint(1, 0);
                   });
                   onTheWay.waitUntil([=] { return rest->elapsed() > 3 * DirView::AutoExpandMs; },
                                      QStringLiteral("the hand rests over \"second\""));
               });
    if (QTest::currentTestFailed())
        return;
    play(script);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY(QFileInfo::exists(target + QStringLiteral("/Gardens/Beds/Rose bed.mlt")));
}

// A drop of 20000 designs shows its progress; meanwhile the window repaints, the catalogue
// starts no second drag, and Cancel, clicked with the pointer, stops the export: the files
// written are complete, no part file is left, and a notice, not a warning, says how far it
// came; the tree selects the folder the export made.
void TestDragAndDrop::cancelledDropOfManyDesigns()
{
    // The store saved again with the many designs' group after the fixture's, while the window
    // is open; the fixture's store comes back however the case ends.
    struct Restore
    {
        TestDragAndDrop *test;
        ~Restore() { test->restoreFixtureStore(); }
    } restore{this};
    StoreWriter store = fixtureStore();
    QList<QByteArray> manyMlt;
    qint64 manyOffsets[ManyContents];
    for (int c = 0; c < ManyContents; ++c) {
        const QList<ComponentRecord> few = fixtureRecords(50 + c, 2 + c % 4);
        QList<ComponentRecord> records;
        for (int i = 0; i < ManyRecords; ++i)
            records.append(few[i % few.size()]);
        manyOffsets[c] = store.addDesign(ManyGroup, "Shelves", crateName(c).toLatin1(), records);
        manyMlt.append(MltReference::mltOf(records));
    }
    for (int i = ManyContents; i < ManyDesigns; ++i)
        store.addIndexRecord(ManyGroup, "Shelves", crateName(i).toLatin1(),
                             manyOffsets[i % ManyContents], ManyRecords);
    QVERIFY(store.writeTo(storeFolder));
    const QString group = QString::fromLatin1(ManyGroup);
    QTRY_VERIFY_WITH_TIMEOUT(
        catalogueItem(velkView, group + QStringLiteral("/Shelves/") + crateName(ManyDesigns - 1)),
        10000);
    catalogueItem(velkView, group)->setExpanded(false);
    QTRY_VERIFY(velkView->viewport()->rect().contains(
        velkView->visualItemRect(catalogueItem(velkView, group))));

    const QString target = drops->area(QStringLiteral("second"));
    const QPersistentModelIndex targetIndex = folders->index(target);
    auto *model = qobject_cast<DirModel *>(folders);
    QVERIFY(model);
    // Heard for this test alone: the connection goes with the listener.
    ExportOutcome outcome;
    QObject listener;
    connect(window->findChild<ExportRunner *>(), &ExportRunner::finished, &listener,
            [&](const ExportOutcome &ended) { outcome = ended; });
    InputCounter counter;
    counter.painted = velkView->viewport();
    counter.window = window->windowHandle();
    qApp->installEventFilter(&counter);
    const auto progress = [this]() -> QProgressDialog * {
        QProgressDialog *dialog = window->findChild<QProgressDialog *>();
        return dialog && dialog->isVisible() ? dialog : nullptr;
    };
    int paintsAsked = -1;
    int releasesBefore = -1;

    PointerScript script(*input);
    scriptDrag(
        script, {group}, false, [=] { return drops->spot(target, RowSpot::Middle); },
        [=] { return drops->sawDragOver(target); },
        QStringLiteral("the folder tree sees the drag over \"second\""),
        [&](PointerScript &script) {
            script.waitUntil([&] { return progress() && progress()->value() > 0; },
                             QStringLiteral("the progress dialog shows designs done"));
            script.waitUntil(
                [&] {
                    if (paintsAsked < 0) {
                        paintsAsked = counter.paints;
                        velkView->viewport()->update();
                    }
                    return counter.paints > paintsAsked;
                },
                QStringLiteral("the catalogue repaints during the export"));
            // A second drag, from another group: the window takes the pointer's events in, and
            // its widgets are kept from them.
            script.moveTo([this] { return catalogueSpot(velkView, QStringLiteral("Gardens")); });
            script.waitUntil([&] { return (releasesBefore = counter.releases) >= 0; },
                             QStringLiteral("the releases so far are counted"));
            script.pressButton();
            script.glideTo(
                [this] {
                    return catalogueSpot(velkView, QStringLiteral("Gardens"))
                        + QPoint(3 * QApplication::startDragDistance(), 0);
                },
                6);
            script.releaseButton();
            script.waitUntil(
                [&] {
                    return counter.releases > releasesBefore
                        && velkView->findChildren<QDrag *>().size() == 1
                        && selectedPaths() == QStringList{group} && progress();
                },
                QStringLiteral("the window sees the press and release, the catalogue neither "
                               "selects nor drags, and the export goes on"));
            script.moveTo([&] {
                QProgressDialog *dialog = progress();
                QPushButton *cancel = dialog ? dialog->findChild<QPushButton *>() : nullptr;
                return cancel ? cancel->mapToGlobal(cancel->rect().center()) : QPoint();
            });
            script.click();
        });
    if (QTest::currentTestFailed())
        return;
    play(script);
    qApp->removeEventFilter(&counter);
    if (QTest::currentTestFailed())
        return;

    QVERIFY(outcome.cancelled);
    const QStringList tree = FolderTree::linesOf(target, FolderTree::Files::PathsOnly);
    int files = 0;
    for (const QString &entry : tree) {
        if (entry == QLatin1String("Warehouse/") || entry == QLatin1String("Warehouse/Shelves/"))
            continue;
        QVERIFY2(entry.startsWith(QStringLiteral("Warehouse/Shelves/Crate "))
                     && entry.endsWith(QStringLiteral(".mlt")),
                 qPrintable(entry));
        const int crate = entry.mid(24, 5).toInt();
        QFile mlt(target + QLatin1Char('/') + entry);
        QVERIFY(mlt.open(QIODevice::ReadOnly));
        QVERIFY2(mlt.readAll() == manyMlt[crate % ManyContents], qPrintable(entry));
        ++files;
    }
    QVERIFY2(files > 0 && files < ManyDesigns, qPrintable(QString::number(files)));
    QCOMPARE(outcome.exported, files);
    QTRY_VERIFY(!window->findChild<QProgressDialog *>());
    QVERIFY(window->findChildren<QMessageBox *>().isEmpty());
    const ExportNotice *notice = dirView->viewport()->findChild<ExportNotice *>();
    QVERIFY(notice);
    QCOMPARE(notice->text(),
             QStringLiteral("Export cancelled: %1 of %2 designs exported")
                 .arg(QLocale().toString(files), QLocale().toString(ManyDesigns)));
    QVERIFY(!notice->hasFocus() && !notice->isAncestorOf(QApplication::focusWidget()));
    QVERIFY(dirView->isExpanded(targetIndex));
    QCOMPARE(dirView->selectionModel()->selectedIndexes(),
             QModelIndexList{folders->index(target + QStringLiteral("/Warehouse"))});
    QCOMPARE(selectedPaths(), QStringList{group});
}

QStringList TestDragAndDrop::selectedPaths() const
{
    QStringList paths;
    for (const QTreeWidgetItem *item : velkView->selectedItems()) {
        QString path = item->text(0);
        for (const QTreeWidgetItem *up = item->parent(); up; up = up->parent())
            path.prepend(up->text(0) + QLatin1Char('/'));
        paths.append(path);
    }
    paths.sort();
    return paths;
}

// The catalogue's drag object lives from the start of the drag until just after its end.
bool TestDragAndDrop::isDragRunning() const
{
    return velkView->findChild<QDrag *>() != nullptr;
}

// Selects the dragged items (the first by pressing on it; more with Ctrl-clicks before that),
// drags them from the first one onto target (holding Shift from the start of the drag when
// asked) and releases the button there once overTarget holds; onTheWay adds the steps to play
// once the drag has begun, before the pointer goes to target, and whileDropping those to play
// while the drop runs, before the drag ends.
void TestDragAndDrop::scriptDrag(PointerScript &script, const QStringList &dragged, bool shift,
                                 PointerScript::Where target, PointerScript::Condition overTarget,
                                 const QString &what,
                                 const std::function<void(PointerScript &)> &whileDropping,
                                 const std::function<void(PointerScript &)> &onTheWay)
{
    for (const QString &path : dragged)
        QVERIFY2(catalogueItem(velkView, path),
                 qPrintable(path + QStringLiteral(" is not in the catalogue")));
    auto spotOf = [this](const QString &path) {
        return [this, path] { return catalogueSpot(velkView, path); };
    };
    QStringList selection = dragged;
    selection.sort();

    // A click on the window's margin first: a press where the previous press was, moments
    // before, would be a double click, which opens the item's name for editing.
    script.moveTo([this] { return window->centralWidget()->mapToGlobal(QPoint(2, 2)); });
    script.click();
    if (dragged.size() > 1) {
        script.moveTo(spotOf(dragged.first()));
        script.click();
        script.pressKey(XTestInput::Key::Control);
        for (const QString &path : dragged.mid(1)) {
            script.moveTo(spotOf(path));
            script.click();
        }
        script.releaseKey(XTestInput::Key::Control);
    }
    script.moveTo(spotOf(dragged.first()));
    script.pressButton();
    script.waitUntil([this, selection] { return selectedPaths() == selection; },
                     QStringLiteral("the catalogue selects %1").arg(selection.join(", ")));
    const int startDistance = QApplication::startDragDistance();
    script.glideTo(
        [=] { return catalogueSpot(velkView, dragged.first()) + QPoint(3 * startDistance, 0); }, 6);
    script.waitUntil([this] { return isDragRunning(); }, QStringLiteral("a drag begins"));
    if (shift)
        script.pressKey(XTestInput::Key::Shift);
    if (onTheWay)
        onTheWay(script);
    script.glideTo(target, 12);
    // The drag's picture is read within the release's own step, so that the script plays the
    // same steps, at the same pace, as a drag that does not look at it.
    script.releaseWhen(
        target,
        [this, overTarget] {
            if (!overTarget())
                return false;
            const QDrag *drag = velkView->findChild<QDrag *>();
            dragPictureSize = drag ? drag->pixmap().deviceIndependentSize() : QSizeF();
            return true;
        },
        what);
    if (whileDropping)
        whileDropping(script);
    script.waitUntil([this] { return !isDragRunning(); }, QStringLiteral("the drag ends"));
    if (shift)
        script.releaseKey(XTestInput::Key::Shift);
}

void TestDragAndDrop::play(PointerScript &script)
{
    drops->forgetMoves();
    script.start();
    QTRY_VERIFY_WITH_TIMEOUT(script.isFinished(), 60000);
    QVERIFY2(script.failure().isEmpty(), qPrintable(script.failure()));
}

// The store's application saves while the window is open, every design's records moved and
// every design renamed (velk-e2e-move-designs, a process of its own): the catalogue shows the
// new names without a restart, with its groups and subgroups still unfolded, and a drag of a
// moved design writes the records it has now.
void TestDragAndDrop::catalogueFollowsStoreSavedMeanwhile()
{
    QProcess save;
    save.start(QCoreApplication::applicationDirPath() + QStringLiteral("/velk-e2e-move-designs"),
               {storeFolder, QStringLiteral(" (moved)")});
    QVERIFY(save.waitForFinished(10000));
    QVERIFY2(save.exitStatus() == QProcess::NormalExit && save.exitCode() == 0,
             save.readAllStandardError().constData());

    const QString moved = QStringLiteral("Gardens/Beds/Herb bed (moved)");
    QTRY_VERIFY_WITH_TIMEOUT(catalogueItem(velkView, moved), 10000);
    QCOMPARE(catalogueContents(velkView).size(), catalogueAtStart.size());
    QVERIFY(!catalogueItem(velkView, QStringLiteral("Gardens/Beds/Herb bed")));
    for (const char *folder : {"Gardens", "Gardens/Beds", "Kitchens/Galley"})
        QVERIFY2(catalogueItem(velkView, QLatin1String(folder))->isExpanded(), folder);
    QTRY_VERIFY(velkView->viewport()->rect().contains(
        velkView->visualItemRect(catalogueItem(velkView, moved))));

    const QString target = drops->area(QStringLiteral("second"));
    PointerScript script(*input);
    scriptDrag(
        script, {moved}, false, [=] { return drops->spot(target, RowSpot::Middle); },
        [=] { return drops->sawDragOver(target); },
        QStringLiteral("the folder tree sees the drag over \"second\""));
    if (!QTest::currentTestFailed())
        play(script);
    if (QTest::currentTestFailed()) {
        restoreFixtureStore();
        return;
    }

    const QString file = target + QStringLiteral("/Herb bed (moved).mlt");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(file), 5000);
    QFile mlt(file);
    QVERIFY(mlt.open(QIODevice::ReadOnly));
    QVERIFY2(mlt.readAll() == expectedMlt.value(QStringLiteral("Herb bed")),
             "the moved design's file does not hold its records");
    restoreFixtureStore();
}

// The store's application saves while a design is being dragged, and the catalogue follows the
// save before the drop: the drop writes nothing (the dragged offsets now hold other records),
// and the one warning says to drag the designs again.
void TestDragAndDrop::storeSavedWhileTheDragIsOnItsWay()
{
    const QString dragged = QStringLiteral("Gardens/Beds/Herb bed");
    const QString target = drops->area(QStringLiteral("second"));
    // The fixture's store back for the cases after, however this one ends.
    struct Restore
    {
        TestDragAndDrop *test;
        ~Restore() { test->restoreFixtureStore(); }
    } restore{this};
    QProcess save;
    bool saveStarted = false;
    PointerScript script(*input);
    scriptDrag(
        script, {dragged}, false, [=] { return drops->spot(target, RowSpot::Middle); },
        [=] { return drops->sawDragOver(target); },
        QStringLiteral("the folder tree sees the drag over \"second\""), {},
        [&](PointerScript &onTheWay) {
            onTheWay.waitUntil(
                [&] {
                    if (!saveStarted) {
                        saveStarted = true;
                        save.start(QCoreApplication::applicationDirPath()
                                       + QStringLiteral("/velk-e2e-move-designs"),
                                   {storeFolder, QStringLiteral(" (moved)")});
                    }
                    return catalogueItem(velkView, dragged + QStringLiteral(" (moved)")) != nullptr;
                },
                QStringLiteral("the catalogue follows a save while the drag is on its way"));
        });
    if (!QTest::currentTestFailed())
        play(script);
    save.waitForFinished(10000);
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(FolderTree::linesOf(target), QStringList());
    QTRY_COMPARE(window->findChildren<QMessageBox *>().size(), 1);
    QMessageBox *warning = window->findChild<QMessageBox *>();
    QCOMPARE(warning->text(),
             QStringLiteral("The design store changed since it was read; the "
                            "catalogue has been reloaded. Drag the designs "
                            "again."));
    warning->close();
    QTRY_VERIFY(window->findChildren<QMessageBox *>().isEmpty());
}

// The fixture's store saved again, and the catalogue back as it was, for the cases after.
void TestDragAndDrop::restoreFixtureStore()
{
    const StoreWriter store = fixtureStore();
    QVERIFY(store.writeTo(storeFolder));
    QTRY_COMPARE_WITH_TIMEOUT(catalogueContents(velkView), catalogueAtStart, 10000);
}

QTEST_MAIN(TestDragAndDrop)
#include "tst_e2e_drag.moc"
