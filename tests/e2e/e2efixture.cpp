#include "e2efixture.h"

#include "dirview.h"
#include "mainwindow.h"
#include "pointerscript.h"
#include "velkview.h"
#include "xtestinput.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDragMoveEvent>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

const QList<FixtureDesign> fixtureDesigns = {
    {"Kitchens", "Galley", "Compact galley", 1, 3},
    {"Kitchens", "Galley", "Galley with pantry", 2, 5},
    {"Kitchens", "Island", "Breakfast bar", 3, 2},
    {"Gardens", "Terrace", "Sun terrace", 4, 4},
    {"Gardens", "Beds", "Herb bed", 5, 1},
    {"Gardens", "Beds", "Rose bed", 6, 6},
    {"Bathrooms", "Small", "Shower room", 7, 2},
};

QList<ComponentRecord> fixtureRecords(int seed, int distinct)
{
    QList<ComponentRecord> records;
    for (int i = 0; i < distinct; ++i) {
        ComponentRecord record;
        record.kind = i % 2 == 0 ? 1 : 0;
        record.valueA = seed * 100 + i;
        record.valueB = seed + 10 * i;
        record.valueC = 300 - seed - i;
        record.valueD = i * 90;
        record.extraValue = record.kind == 1 ? seed + i : 0;
        records.append(record);
    }
    records.append(records.first());
    return records;
}

StoreWriter fixtureStore()
{
    StoreWriter store;
    for (const FixtureDesign &design : fixtureDesigns)
        store.addDesign(design.group, design.subgroup, design.name,
                        fixtureRecords(design.seed, design.distinct));
    return store;
}

QString storeFolderOfThisRun()
{
    return QDir::cleanPath(QDir::tempPath()) + QStringLiteral("/velk-e2e-store-")
        + QString::number(QCoreApplication::applicationPid());
}

QTreeWidgetItem *catalogueItem(const QTreeWidget *catalogue, const QString &path)
{
    QTreeWidgetItem *item = nullptr;
    for (const QString &name : path.split(QLatin1Char('/'))) {
        const int count = item ? item->childCount() : catalogue->topLevelItemCount();
        QTreeWidgetItem *found = nullptr;
        for (int i = 0; i < count && !found; ++i) {
            QTreeWidgetItem *candidate = item ? item->child(i) : catalogue->topLevelItem(i);
            if (candidate->text(0) == name)
                found = candidate;
        }
        if (!found)
            return nullptr;
        item = found;
    }
    return item;
}

QPoint catalogueSpot(const QTreeWidget *catalogue, const QString &path)
{
    const QRect rect = catalogue->visualItemRect(catalogueItem(catalogue, path));
    return catalogue->viewport()->mapToGlobal(
        QPoint(rect.left() + qMin(24, rect.width() / 2), rect.center().y()));
}

QStringList catalogueContents(const QTreeWidget *catalogue)
{
    QStringList paths;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(catalogue)); *it; ++it) {
        QString path = (*it)->text(0);
        for (const QTreeWidgetItem *up = (*it)->parent(); up; up = up->parent())
            path.prepend(up->text(0) + QLatin1Char('/'));
        paths.append(path);
    }
    return paths;
}

void scriptCatalogueDragStart(PointerScript &script, const MainWindow &window,
                              const QTreeWidget *catalogue, const QString &path)
{
    const QWidget *margin = window.centralWidget();
    script.moveTo([=] { return margin->mapToGlobal(QPoint(2, 2)); });
    script.click();
    script.moveTo([=] { return catalogueSpot(catalogue, path); });
    script.pressButton();
    script.waitUntil(
        [=] {
            return catalogue->selectedItems().size() == 1
                && catalogue->selectedItems().first() == catalogueItem(catalogue, path);
        },
        QStringLiteral("the catalogue selects ") + path);
    const int startDistance = QApplication::startDragDistance();
    script.glideTo([=] { return catalogueSpot(catalogue, path) + QPoint(3 * startDistance, 0); },
                   6);
    script.waitUntil([=] { return isCatalogueDragRunning(catalogue); },
                     QStringLiteral("a drag begins"));
}

bool isCatalogueDragRunning(const QTreeWidget *catalogue)
{
    return catalogue->findChild<QDrag *>() != nullptr;
}

QString startInput(std::unique_ptr<XTestInput> &input)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return QStringLiteral(
            "needs the X11 platform (QT_QPA_PLATFORM=xcb) and an X server in DISPLAY");
    input = std::make_unique<XTestInput>();
    return input->problem();
}

bool showExpanded(MainWindow &window, QStringList &catalogue)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    auto *velkView = window.findChild<VELKView *>(QStringLiteral("velkView"));
    if (!velkView)
        return false;
    velkView->expandAll();
    catalogue = catalogueContents(velkView);
    return true;
}

FixtureWindow::FixtureWindow() = default;

FixtureWindow::~FixtureWindow()
{
    drops.reset();
    window.reset();
    if (!storeFolder.isEmpty())
        QDir(storeFolder).removeRecursively();
}

QString FixtureWindow::show()
{
    storeFolder = storeFolderOfThisRun();
    QDir(storeFolder).removeRecursively();
    if (!fixtureStore().writeTo(storeFolder))
        return QStringLiteral("the store cannot be written into ") + storeFolder;
    window = std::make_unique<MainWindow>(storeFolder);
    velkView = window->findChild<VELKView *>(QStringLiteral("velkView"));
    dirView = window->findChild<DirView *>(QStringLiteral("dirView"));
    if (!velkView || !dirView)
        return QStringLiteral("the window has no catalogue or no folder tree");
    drops = std::make_unique<FolderTreeDrops>(dirView);
    window->resize(1200, 700);
    QStringList catalogue;
    if (!showExpanded(*window, catalogue))
        return QStringLiteral("the window is not shown");
    return QString();
}

FolderTreeDrops::FolderTreeDrops(DirView *dirView)
    : dirView(dirView)
    , folders(qobject_cast<QFileSystemModel *>(dirView->QTreeView::model()))
    , areas(QCoreApplication::applicationDirPath() + QStringLiteral("/drops-XXXXXX"))
{
    connect(folders, &QFileSystemModel::directoryLoaded, this,
            [this](const QString &path) { listedFolders.insert(path); });
    dirView->viewport()->installEventFilter(this);
}

void FolderTreeDrops::newArea(const QStringList &folders, const QString &centre)
{
    QVERIFY(areas.isValid());
    current = std::make_unique<QTemporaryDir>(areas.filePath(QStringLiteral("area-XXXXXX")));
    QVERIFY(current->isValid());
    for (const QString &folder : folders)
        QVERIFY(QDir(current->path()).mkpath(folder));
    // The area before this one leaves the model only once its watcher has seen it go, and its
    // rows going then would move every row below them, the new area's among them, out from
    // under a hand already on its way: the model lists this area alone first.
    if (listedFolders.contains(areas.path())) {
        const QModelIndex inAreas = this->folders->index(areas.path());
        QTRY_VERIFY2_WITH_TIMEOUT(this->folders->rowCount(inAreas) == 1
                                      && this->folders->index(current->path()).isValid(),
                                  "the folder tree still lists an earlier drop area", 20000);
    }
    show(current->path(), area(centre));
}

void FolderTreeDrops::removeArea()
{
    current.reset();
}

QString FolderTreeDrops::area(const QString &inside) const
{
    return inside.isEmpty() ? current->path() : current->filePath(inside);
}

QPoint FolderTreeDrops::spot(const QString &path, RowSpot where) const
{
    const QRect rect = dirView->visualRect(folders->index(path));
    const int x = rect.left() + qMin(24, rect.width() / 2);
    const int y = where == RowSpot::UpperEdge ? rect.top() + 1
        : where == RowSpot::LowerEdge         ? rect.bottom() - 1
                                              : rect.center().y();
    return dirView->viewport()->mapToGlobal(QPoint(x, y));
}

bool FolderTreeDrops::sawDragOver(const QString &path) const
{
    return moves > 0 && dirView->indexAt(lastMove) == folders->index(path);
}

void FolderTreeDrops::forgetMoves()
{
    moves = 0;
    lastMove = {};
    lastProposedAction = Qt::IgnoreAction;
}

bool FolderTreeDrops::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::DragMove) {
        const auto *move = static_cast<QDragMoveEvent *>(event);
        ++moves;
        lastMove = move->position().toPoint();
        lastProposedAction = move->proposedAction();
    }
    return false;
}

// Unfolds the tree from the root down to path and path itself, as a user would, and waits
// until the model has finished reading each of those folders: it reads them on a thread of its
// own, and rows that come in late would move the rows below them. Other programs may add and
// remove folders meanwhile (in /tmp, say), so the wait is for the model's own word, not for a
// count of folders on disk. The model sorts the rows it has read only on a later tick of a
// timer of its own; a folder with many subfolders, such as a busy /tmp above the drop area,
// would then push the area far out of view. They are sorted here first, as the tree sorts
// them on opening, so that the rows lie in their final order before the view is scrolled.
void FolderTreeDrops::show(const QString &path, const QString &centre)
{
    QStringList chain;
    for (QDir dir(path);;) {
        chain.prepend(dir.absolutePath());
        if (dir.isRoot() || !dir.cdUp())
            break;
    }
    for (const QString &folder : std::as_const(chain)) {
        const QModelIndex index = folders->index(folder);
        QVERIFY2(index.isValid(), qPrintable(folder));
        if (folders->canFetchMore(index))
            folders->fetchMore(index);
        dirView->expand(index);
    }
    for (const QString &folder : std::as_const(chain)) {
        QTRY_VERIFY2_WITH_TIMEOUT(listedFolders.contains(folder),
                                  qPrintable(QStringLiteral("the folder tree has not finished "
                                                            "reading %1")
                                                 .arg(folder)),
                                  20000);
    }
    QTRY_VERIFY2(folders->index(centre).isValid(),
                 qPrintable(path + QStringLiteral(" lists no ") + centre));
    folders->sort(0);
    const QModelIndex middle = folders->index(centre);
    dirView->scrollTo(middle, QAbstractItemView::PositionAtCenter);
    QTRY_VERIFY2(dirView->viewport()->rect().contains(dirView->visualRect(middle)),
                 qPrintable(QStringLiteral("%1 lies outside the folder tree's view (%2 wide)")
                                .arg(centre)
                                .arg(dirView->viewport()->width())));
}
