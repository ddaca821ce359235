// Living beside the store's own application: the catalogue follows saves of the store, in
// place or by a new file renamed over the old one, keeping what was expanded and selected; it
// keeps what it shows while the index cannot be read whole; and no export ever takes records
// from a store other than the one the catalogue shows.

#include "designstore.h"
#include "dirmodel.h"
#include "dirview.h"
#include "dragpayload.h"
#include "exportjob.h"
#include "exportrunner.h"
#include "foldertree.h"
#include "mainwindow.h"
#include "mltreference.h"
#include "storesnapshot.h"
#include "storewriter.h"
#include "velkitem.h"
#include "velkview.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QMimeData>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <cstdio>
#include <memory>

namespace {

struct Design
{
    QByteArray group, subgroup, name;
    int seed;
};

QList<ComponentRecord> recordsOf(int seed, int count = 2)
{
    QList<ComponentRecord> records;
    for (int i = 0; i < count; ++i)
        records.append({i % 2, seed, seed * 3 + i, 7, i, 0, i % 2 ? seed : 0});
    return records;
}

const QList<Design> first = {{"Kitchens", "Galley", "Door", 1},
                             {"Kitchens", "Galley", "Sink", 2},
                             {"Kitchens", "Island", "Bar", 3},
                             {"Gardens", "Beds", "Rose", 4}};
// The same designs, their records in the data file the other way round: files of the same
// sizes, every offset moved.
const QList<Design> moved = {first[3], first[2], first[1], first[0]};
// Designs moved, one gone, one new.
const QList<Design> second = {{"Gardens", "Beds", "Rose", 4},
                              {"Kitchens", "Galley", "Tap", 5},
                              {"Kitchens", "Galley", "Door", 1},
                              {"Kitchens", "Galley", "Sink", 2}};
const QList<Design> third = second + QList<Design>{{"Kitchens", "Galley", "Oven", 6}};

StoreWriter storeOf(const QList<Design> &designs)
{
    StoreWriter store;
    for (const Design &design : designs)
        store.addDesign(design.group, design.subgroup, design.name, recordsOf(design.seed));
    return store;
}

enum class Save { InPlace, Renamed };

// Writes bytes as the store's application saves path: over the old file, or into a new file
// renamed over it. A file written in place is written again until its modification time has
// moved on from the old one's (the clock that stamps files is coarse), as a later save has.
bool save(const QString &path, const QByteArray &bytes, Save how)
{
    const StoreSnapshot::File before = StoreSnapshot::File::at(path);
    const QString target = how == Save::InPlace ? path : path + QStringLiteral(".new");
    for (;;) {
        QFile file(target);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
        file.close();
        if (how == Save::Renamed)
            return std::rename(QFile::encodeName(target), QFile::encodeName(path)) == 0;
        if (!before.exists || StoreSnapshot::File::at(path).modifiedNs != before.modifiedNs)
            return true;
        QTest::qSleep(2);
    }
}

bool saveStore(const QString &folder, const QList<Design> &designs, Save how)
{
    const StoreWriter store = storeOf(designs);
    const DesignStore paths(folder);
    QDir().mkpath(folder);
    return save(paths.dataPath(), store.dataBytes(), how)
        && save(paths.indexPath(), store.indexBytes(), how);
}

// The catalogue as the names of it, in tree order: "Kitchens/Galley/Door".
QString pathOf(const QTreeWidgetItem *item)
{
    QString path = item->text(0);
    for (const QTreeWidgetItem *up = item->parent(); up; up = up->parent())
        path.prepend(up->text(0) + QLatin1Char('/'));
    return path;
}

QStringList contentsOf(const QTreeWidget *view)
{
    QStringList paths;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(view)); *it; ++it)
        paths.append(pathOf(*it));
    return paths;
}

// What the catalogue of a store of designs shows.
QStringList contentsOf(const QList<Design> &designs)
{
    VELKView view;
    QTemporaryDir folder;
    storeOf(designs).writeTo(folder.path());
    view.loadStore(DesignStore(folder.path()));
    return contentsOf(&view);
}

QTreeWidgetItem *itemAt(const QTreeWidget *view, const QString &path)
{
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(view)); *it; ++it) {
        if (pathOf(*it) == path)
            return *it;
    }
    return nullptr;
}

QStringList expandedOf(const QTreeWidget *view)
{
    QStringList paths;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(view)); *it; ++it) {
        if ((*it)->isExpanded())
            paths.append(pathOf(*it));
    }
    return paths;
}

QStringList selectedOf(const QTreeWidget *view)
{
    QStringList paths;
    for (const QTreeWidgetItem *item : view->selectedItems())
        paths.append(pathOf(item));
    paths.sort();
    return paths;
}

QByteArray payloadOf(const QList<QPair<QString, qint64>> &designs)
{
    DragPayload payload;
    payload.writeFolder(QStringLiteral("Picked"));
    for (const auto &[name, offset] : designs)
        payload.writeDesign(name, 2, offset);
    payload.writeEndOfFolder();
    const std::unique_ptr<QMimeData> data(payload.toMimeData());
    return data->data(DragPayload::mimeType);
}

// Where designs lie in the data file of a store of designs, by name.
qint64 offsetIn(const QList<Design> &designs, const QByteArray &name)
{
    StoreWriter store;
    for (const Design &design : designs) {
        const qint64 offset = store.addDesign(design.group, design.subgroup, design.name,
                                              recordsOf(design.seed));
        if (design.name == name)
            return offset;
    }
    return -1;
}

MainWindow *newWindow(const QString &storeFolder)
{
    auto *window = new MainWindow(storeFolder);
    window->resize(900, 600);
    window->show();
    return QTest::qWaitForWindowExposed(window) ? window : nullptr;
}

enum class Change { None, IndexInPlace, DataInPlace, IndexRenamed, DataRenamed, BothRenamed };

} // namespace

Q_DECLARE_METATYPE(Save)
Q_DECLARE_METATYPE(Change)

class TestStoreFollowing : public QObject
{
    Q_OBJECT

private slots:
    void catalogueFollowsSaves_data();
    void catalogueFollowsSaves();
    void catalogueKeptUntilIndexIsWhole_data();
    void catalogueKeptUntilIndexIsWhole();
    void storeGoneEmptiesCatalogueUntilItIsBack_data();
    void storeGoneEmptiesCatalogueUntilItIsBack();
    void dropChecksTheStore_data();
    void dropChecksTheStore();
    void storeRewrittenDuringExport();
    void windowReloadsAfterDropOnChangedStore_data();
    void windowReloadsAfterDropOnChangedStore();
    void dragOutAfterStoreChanged_data();
    void dragOutAfterStoreChanged();
};

void TestStoreFollowing::catalogueFollowsSaves_data()
{
    QTest::addColumn<Save>("how");
    QTest::newRow("written in place") << Save::InPlace;
    QTest::newRow("written and renamed over") << Save::Renamed;
}

// Two saves one after the other: a save by renaming ends the watch on the old file, and the
// second is seen all the same.
void TestStoreFollowing::catalogueFollowsSaves()
{
    QFETCH(Save, how);

    QTemporaryDir folder;
    QVERIFY(saveStore(folder.path(), first, Save::InPlace));
    const std::unique_ptr<MainWindow> window(newWindow(folder.path()));
    QVERIFY(window);
    auto *view = window->findChild<VELKView *>(QStringLiteral("velkView"));
    QCOMPARE(contentsOf(view), contentsOf(first));
    itemAt(view, "Kitchens")->setExpanded(true);
    itemAt(view, "Kitchens/Galley")->setExpanded(true);
    itemAt(view, "Kitchens/Island")->setExpanded(true); // gone in the second store
    view->setCurrentItem(itemAt(view, "Kitchens/Galley/Door"));
    itemAt(view, "Gardens")->setSelected(true);
    itemAt(view, "Kitchens/Galley/Sink")->setSelected(true);
    const QStringList selected{"Gardens", "Kitchens/Galley/Door", "Kitchens/Galley/Sink"};
    QCOMPARE(selectedOf(view), selected);

    for (const QList<Design> &designs : {second, third}) {
        QVERIFY(saveStore(folder.path(), designs, how));
        QTRY_COMPARE(contentsOf(view), contentsOf(designs));
        QCOMPARE(expandedOf(view), (QStringList{"Kitchens", "Kitchens/Galley"}));
        QCOMPARE(selectedOf(view), selected);
        QCOMPARE(pathOf(view->currentItem()), QStringLiteral("Kitchens/Galley/Door"));
        const auto *door = static_cast<VELKItem *>(itemAt(view, "Kitchens/Galley/Door"));
        QCOMPARE(door->getOffset(), offsetIn(designs, "Door"));
        QCOMPARE(view->loadedStore(), StoreSnapshot::of(DesignStore(folder.path())));
    }
}

void TestStoreFollowing::catalogueKeptUntilIndexIsWhole_data()
{
    QTest::addColumn<int>("indexBytes"); // -1: no index at all
    QTest::newRow("index cut short") << int(storeOf(second).indexBytes().size() - 10);
    QTest::newRow("index empty") << 0;
    QTest::newRow("index missing") << -1;
}

// A store the other application is still writing: the catalogue keeps what it showed, and
// shows the store once its index is whole.
void TestStoreFollowing::catalogueKeptUntilIndexIsWhole()
{
    QFETCH(int, indexBytes);

    QTemporaryDir folder;
    QVERIFY(saveStore(folder.path(), first, Save::InPlace));
    const std::unique_ptr<MainWindow> window(newWindow(folder.path()));
    QVERIFY(window);
    auto *view = window->findChild<VELKView *>(QStringLiteral("velkView"));
    const DesignStore store(folder.path());
    QVERIFY(save(store.dataPath(), storeOf(second).dataBytes(), Save::InPlace));
    if (indexBytes < 0)
        QVERIFY(QFile::remove(store.indexPath()));
    else
        QVERIFY(
            save(store.indexPath(), storeOf(second).indexBytes().left(indexBytes), Save::InPlace));

    QTest::qWait(1000);
    QCOMPARE(contentsOf(view), contentsOf(first));
    QVERIFY(saveStore(folder.path(), second, Save::InPlace));
    QTRY_COMPARE(contentsOf(view), contentsOf(second));
}

void TestStoreFollowing::storeGoneEmptiesCatalogueUntilItIsBack_data()
{
    QTest::addColumn<bool>("folderToo");
    QTest::newRow("files removed") << false;
    QTest::newRow("folder removed") << true; // a drive unmounted, a backup restored over it
}

// Gone for good: once the files have stayed gone for a while, the catalogue is what a start
// without a store shows, empty. When the store comes back, later on, the catalogue shows it.
void TestStoreFollowing::storeGoneEmptiesCatalogueUntilItIsBack()
{
    QFETCH(bool, folderToo);
    QTemporaryDir work;
    const QString folder = work.filePath(QStringLiteral("store"));
    QVERIFY(saveStore(folder, first, Save::InPlace));
    const std::unique_ptr<MainWindow> window(newWindow(folder));
    QVERIFY(window);
    auto *view = window->findChild<VELKView *>(QStringLiteral("velkView"));
    const DesignStore store(folder);
    if (folderToo) {
        QVERIFY(QDir(folder).removeRecursively());
    } else {
        QVERIFY(QFile::remove(store.indexPath()));
        QVERIFY(QFile::remove(store.dataPath()));
    }

    QTest::qWait(1000);
    QCOMPARE(contentsOf(view), contentsOf(first));
    QTRY_COMPARE_WITH_TIMEOUT(view->topLevelItemCount(), 0, 10000);
    QTest::qWait(1000); // long past the last event of the removal
    QVERIFY(saveStore(folder, second, Save::Renamed));
    QTRY_COMPARE_WITH_TIMEOUT(contentsOf(view), contentsOf(second), 10000);
}

void TestStoreFollowing::dropChecksTheStore_data()
{
    QTest::addColumn<Change>("change");
    QTest::newRow("unchanged") << Change::None;
    QTest::newRow("index written in place") << Change::IndexInPlace;
    QTest::newRow("data written in place, same size") << Change::DataInPlace;
    QTest::newRow("index renamed over") << Change::IndexRenamed;
    QTest::newRow("data renamed over") << Change::DataRenamed;
    QTest::newRow("both renamed over") << Change::BothRenamed;
}

// A drop checks the store against the catalogue's snapshot before it writes anything: a
// store that changed gets nothing written, not even the folder; an unchanged one gets exactly
// what a drop without the check writes.
void TestStoreFollowing::dropChecksTheStore()
{
    QFETCH(Change, change);

    QTemporaryDir folder;
    const QString storeFolder = folder.filePath(QStringLiteral("store"));
    QVERIFY(saveStore(storeFolder, first, Save::InPlace));
    const DesignStore store(storeFolder);
    const StoreSnapshot loaded = StoreSnapshot::of(store);
    const StoreWriter movedStore = storeOf(moved);
    switch (change) {
    case Change::None:
        break;
    case Change::IndexInPlace:
        QVERIFY(save(store.indexPath(), movedStore.indexBytes(), Save::InPlace));
        break;
    case Change::DataInPlace:
        QVERIFY(save(store.dataPath(), movedStore.dataBytes(), Save::InPlace));
        break;
    case Change::IndexRenamed:
        QVERIFY(save(store.indexPath(), movedStore.indexBytes(), Save::Renamed));
        break;
    case Change::DataRenamed:
        QVERIFY(save(store.dataPath(), movedStore.dataBytes(), Save::Renamed));
        break;
    case Change::BothRenamed:
        QVERIFY(saveStore(storeFolder, moved, Save::Renamed));
        break;
    }

    QMimeData data;
    data.setData(DragPayload::mimeType,
                 payloadOf({{"Door", offsetIn(first, "Door")}, {"Rose", offsetIn(first, "Rose")}}));
    QWidget window;
    auto *runner = new ExportRunner(&window);
    ExportOutcome outcome;
    connect(runner, &ExportRunner::finished, this,
            [&](const ExportOutcome &ended) { outcome = ended; });
    DirModel model;
    model.setStore(loaded);
    model.setRunner(runner);
    const QString drop = folder.filePath(QStringLiteral("drop"));
    QVERIFY(QDir().mkdir(drop));
    const bool exported = model.dropMimeData(&data, Qt::CopyAction, -1, -1, model.index(drop));

    QCOMPARE(exported, change == Change::None);
    QCOMPARE(outcome.storeChanged, change != Change::None);
    QCOMPARE(model.lastDropFailures(), QStringList());
    if (change != Change::None) {
        QCOMPARE(FolderTree::linesOf(drop), QStringList());
        return;
    }
    DirModel unchecked(store.dataPath());
    const QString reference = folder.filePath(QStringLiteral("reference"));
    QVERIFY(QDir().mkdir(reference));
    QVERIFY(unchecked.dropMimeData(&data, Qt::CopyAction, -1, -1, unchecked.index(reference)));
    QCOMPARE(FolderTree::linesOf(drop), FolderTree::linesOf(reference));
    QCOMPARE(
        FolderTree::linesOf(drop),
        (QStringList{FolderTree::folderLine("Picked"),
                     FolderTree::fileLine("Picked/Door.mlt", MltReference::mltOf(recordsOf(1))),
                     FolderTree::fileLine("Picked/Rose.mlt", MltReference::mltOf(recordsOf(4)))}));
}

// The store rewritten in place while the writers work, every design moved: whatever was read
// before the rewrite is written, whatever was read after fails, and no file holds another
// design's records.
void TestStoreFollowing::storeRewrittenDuringExport()
{
    constexpr int Designs = 3000;
    QList<Design> designs;
    for (int i = 0; i < Designs; ++i)
        designs.append({"G", "S", "D" + QByteArray::number(i), i});
    QList<Design> reversed(designs.rbegin(), designs.rend());
    QTemporaryDir folder;
    const QString storeFolder = folder.filePath(QStringLiteral("store"));
    StoreWriter store;
    DragPayload payload;
    for (const Design &design : std::as_const(designs)) {
        const qint64 offset = store.addDesign(design.group, design.subgroup, design.name,
                                              recordsOf(design.seed, 100));
        payload.writeDesign(QString::fromLatin1(design.name), 100, offset);
    }
    QVERIFY(store.writeTo(storeFolder));
    StoreWriter rewritten;
    for (const Design &design : std::as_const(reversed))
        rewritten.addDesign(design.group, design.subgroup, design.name,
                            recordsOf(design.seed, 100));
    const QString drop = folder.filePath(QStringLiteral("drop"));
    QVERIFY(QDir().mkdir(drop));

    const std::unique_ptr<QMimeData> data(payload.toMimeData());
    ExportJob job(ExportRequest(StoreSnapshot::of(DesignStore(storeFolder)),
                                data->data(DragPayload::mimeType), drop));
    // The first thing the job's event loop does, while the writers have begun.
    bool rewrote = false;
    QTimer::singleShot(0, [&] {
        rewrote = save(DesignStore(storeFolder).dataPath(), rewritten.dataBytes(), Save::InPlace);
    });
    QVERIFY(!job.run());

    QVERIFY(rewrote);
    const ExportOutcome outcome = job.outcome();
    QVERIFY(outcome.storeChanged);
    QVERIFY(!outcome.failures.isEmpty());
    QCOMPARE(outcome.exported + outcome.failures.size(), Designs);
    for (const ExportFailure &failure : outcome.failures)
        QCOMPARE(failure.reason, QStringLiteral("the design store changed during the export"));
    const QStringList written = QDir(drop).entryList(QDir::Files);
    QCOMPARE(written.size(), outcome.exported);
    for (const QString &name : written) {
        QFile file(drop + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const int seed = QFileInfo(name).completeBaseName().mid(1).toInt();
        QVERIFY2(file.readAll() == MltReference::mltOf(recordsOf(seed, 100)),
                 qPrintable(name + QStringLiteral(" holds another design's records")));
    }
}

// Whether the catalogue has followed the save by the time the drag that was begun before it
// ends: the drag still carries the offsets of the store it began on.
void TestStoreFollowing::windowReloadsAfterDropOnChangedStore_data()
{
    QTest::addColumn<bool>("followed");
    QTest::newRow("dropped at once") << false;
    QTest::newRow("dropped after the catalogue followed") << true;
}

// In the window: a drop that finds the store changed writes nothing, the catalogue is loaded
// again at once, one warning says so, and a drag of the reloaded design writes its new
// records.
void TestStoreFollowing::windowReloadsAfterDropOnChangedStore()
{
    QFETCH(bool, followed);

    QTemporaryDir folder;
    const QString storeFolder = folder.filePath(QStringLiteral("store"));
    QVERIFY(saveStore(storeFolder, first, Save::InPlace));
    const QString dropArea = folder.filePath(QStringLiteral("drops"));
    for (const char *name : {"a", "b", "c"})
        QVERIFY(QDir().mkpath(dropArea + QLatin1Char('/') + QLatin1String(name)));
    const std::unique_ptr<MainWindow> window(newWindow(storeFolder));
    QVERIFY(window);
    auto *view = window->findChild<VELKView *>(QStringLiteral("velkView"));
    auto *dirView = window->findChild<DirView *>(QStringLiteral("dirView"));
    auto *folders = qobject_cast<QFileSystemModel *>(dirView->QTreeView::model());
    QVERIFY(folders);

    // b's row in view, once the model has listed and sorted its folder. Asked again before each
    // drop: folders that other processes add to or remove from /tmp meanwhile move the rows.
    const QString b = dropArea + QStringLiteral("/b");
    QModelIndex bIndex;
    const auto bInView = [&] {
        bIndex = folders->index(b);
        dirView->scrollTo(bIndex);
        dirView->expand(folders->index(dropArea));
        const QRect row = dirView->visualRect(bIndex);
        return folders->rowCount(folders->index(dropArea)) == 3
            && dirView->viewport()->rect().contains(row)
            && dirView->indexAt(row.center()) == bIndex;
    };
    auto dropOnB = [&](QMimeData *data) {
        if (!QTest::qWaitFor(bInView, 5000))
            return false;
        const QPoint spot = dirView->visualRect(bIndex).center();
        QDragEnterEvent enter(spot, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(dirView->viewport(), &enter);
        QDragMoveEvent move(spot, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(dirView->viewport(), &move);
        QDropEvent dropEvent(spot, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(dirView->viewport(), &dropEvent);
        return move.isAccepted() && dropEvent.isAccepted();
    };

    const std::unique_ptr<QMimeData> before(view->mimeData({itemAt(view, "Kitchens/Galley/Door")}));
    QVERIFY(saveStore(storeFolder, moved, Save::Renamed));
    if (followed) {
        QTRY_COMPARE(static_cast<VELKItem *>(itemAt(view, "Kitchens/Galley/Door"))->getOffset(),
                     offsetIn(moved, "Door"));
    }
    QVERIFY(dropOnB(before.get()));
    QCOMPARE(FolderTree::linesOf(b), QStringList());
    auto *door = static_cast<VELKItem *>(itemAt(view, "Kitchens/Galley/Door"));
    QVERIFY(door);
    QCOMPARE(door->getOffset(), offsetIn(moved, "Door"));
    QCOMPARE(view->loadedStore(), StoreSnapshot::of(DesignStore(storeFolder)));
    const QList<QMessageBox *> warnings = window->findChildren<QMessageBox *>();
    QCOMPARE(warnings.size(), 1);
    QCOMPARE(warnings[0]->text(),
             QStringLiteral("The design store changed since it was read; "
                            "the catalogue has been reloaded. Drag the "
                            "designs again."));
    delete warnings[0];

    const std::unique_ptr<QMimeData> after(view->mimeData({door}));
    QVERIFY(dropOnB(after.get()));
    QCOMPARE(FolderTree::linesOf(b),
             QStringList{FolderTree::fileLine("Door.mlt", MltReference::mltOf(recordsOf(1)))});
    QVERIFY(window->findChildren<QMessageBox *>().isEmpty());
}

void TestStoreFollowing::dragOutAfterStoreChanged_data()
{
    windowReloadsAfterDropOnChangedStore_data();
}

// A drag into another program checks the store as a drop on the folder tree does: no files,
// the one warning, and the catalogue loaded again once the target has its answer.
void TestStoreFollowing::dragOutAfterStoreChanged()
{
    QFETCH(bool, followed);

    QTemporaryDir folder;
    const QString storeFolder = folder.filePath(QStringLiteral("store"));
    QVERIFY(saveStore(storeFolder, first, Save::InPlace));
    const std::unique_ptr<MainWindow> window(newWindow(storeFolder));
    QVERIFY(window);
    auto *view = window->findChild<VELKView *>(QStringLiteral("velkView"));
    const std::unique_ptr<QMimeData> data(view->mimeData({itemAt(view, "Kitchens/Galley/Door")}));
    QVERIFY(saveStore(storeFolder, moved, Save::Renamed));
    if (followed) {
        QTRY_COMPARE(static_cast<VELKItem *>(itemAt(view, "Kitchens/Galley/Door"))->getOffset(),
                     offsetIn(moved, "Door"));
    }

    QCOMPARE(data->urls(), QList<QUrl>());
    const QList<QMessageBox *> warnings = window->findChildren<QMessageBox *>();
    QCOMPARE(warnings.size(), 1);
    QVERIFY(warnings[0]->text().startsWith(
        QStringLiteral("The design store changed since it was read;")));
    QTRY_COMPARE(static_cast<VELKItem *>(itemAt(view, "Kitchens/Galley/Door"))->getOffset(),
                 offsetIn(moved, "Door"));
}

QTEST_MAIN(TestStoreFollowing)
#include "tst_storefollowing.moc"
