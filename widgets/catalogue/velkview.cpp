#include "velkview.h"

#include "cataloguebuilder.h"
#include "cataloguefind.h"
#include "catalogueitems.h"
#include "dragoutfolders.h"
#include "dragpayload.h"
#include "dragselectionserver.h"
#include "dragstore.h"
#include "indexreader.h"
#include "storefile.h"
#include "subgrouptrace.h"
#include "velkitem.h"

#include <QDataStream>
#include <QFile>
#include <QHash>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSet>

#include <memory>
#include <utility>

namespace {

// An item's names from its group down.
QStringList pathOf(const QTreeWidgetItem *item)
{
    QStringList path;
    for (; item; item = item->parent())
        path.prepend(item->text(0));
    return path;
}

} // namespace

VELKView::VELKView(QWidget *parent)
    : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderLabels({tr("Designs")});
    setDragEnabled(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    new CatalogueFind(*this);
}

VELKView::~VELKView() = default;

// The catalogue's order is CatalogueBuilder's; CatalogueItems makes the items and attaches them.
void VELKView::loadIndex(QString path) // NOLINT(performance-unnecessary-value-param)
{
    showEmpty(QString());
    StoreFile index = StoreFile::open(path);
    // Unbuffered: the reader takes the file in large pieces of its own, and a buffer of the
    // device's would only copy them once more.
    QFile file;
    if (!index.handTo(file, QIODevice::Unbuffered)) {
        showEmpty(index.problem());
        return;
    }
    QDataStream stream(&file);
    stream.setByteOrder(QDataStream::LittleEndian);
    IndexReader records(stream);
    CatalogueItems items(*this);
    CatalogueBuilder::build(records, items);
    items.attachRest();
}

void VELKView::loadStore(const DesignStore &store)
{
    // Taken before the read: should the store change while it is read, the snapshot is older
    // than the files and no export trusts it.
    snapshot = StoreSnapshot::of(store);
    storeFolder = store.folder();
    // A data file that is there but is no file leaves nothing that could be exported: the
    // catalogue says so rather than show designs that no export could write.
    if (const StoreFile data = StoreFile::open(store.dataPath());
        data.status() == StoreFile::Status::NotRegular) {
        showEmpty(data.problem());
    } else {
        loadIndex(store.indexPath());
    }
    emit catalogueLoaded();
}

QString VELKView::problem() const
{
    return loadProblem;
}

void VELKView::showEmpty(const QString &problem)
{
    clear();
    loadProblem = problem;
    viewport()->update();
}

QString VELKView::placeholder() const
{
    if (snapshot.isNull())
        return tr("No design store is open. Press Ctrl+O to open one, or drop a store's folder "
                  "here.");
    return loadProblem;
}

// The placeholder is drawn where the items would be, for as long as there are none.
void VELKView::paintEvent(QPaintEvent *event)
{
    QTreeWidget::paintEvent(event);
    const QString text = placeholder();
    if (text.isEmpty() || topLevelItemCount() > 0)
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(viewport()->rect().adjusted(8, 8, -8, -8),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
}

// The state is kept by names: the items are all new after the load.
void VELKView::reloadStore()
{
    if (snapshot.isNull())
        return;
    QSet<QStringList> expanded;
    for (int g = 0; g < topLevelItemCount(); ++g) {
        const QTreeWidgetItem *group = topLevelItem(g);
        if (group->isExpanded())
            expanded.insert(pathOf(group));
        for (int s = 0; s < group->childCount(); ++s) {
            if (group->child(s)->isExpanded())
                expanded.insert(pathOf(group->child(s)));
        }
    }
    QSet<QStringList> selected;
    for (const QTreeWidgetItem *item : selectedItems())
        selected.insert(pathOf(item));
    const QStringList current = pathOf(currentItem());
    const int scrolledTo = verticalScrollBar()->value();

    loadStore(DesignStore(storeFolder));

    // Group and subgroup names are unique among their siblings; they are looked up by name in
    // tables made once for the groups and once for each group asked for.
    QHash<QString, QTreeWidgetItem *> groups;
    for (int g = 0; g < topLevelItemCount(); ++g)
        groups.insert(topLevelItem(g)->text(0), topLevelItem(g));
    QHash<const QTreeWidgetItem *, QHash<QString, QTreeWidgetItem *>> subgroupsOf;
    auto subgroupOf = [&](const QTreeWidgetItem *group, const QString &name) {
        auto subgroups = subgroupsOf.find(group);
        if (subgroups == subgroupsOf.end()) {
            subgroups = subgroupsOf.insert(group, {});
            for (int s = 0; s < group->childCount(); ++s)
                subgroups->insert(group->child(s)->text(0), group->child(s));
        }
        return subgroups->value(name);
    };
    auto find = [&](const QStringList &path) -> QList<QTreeWidgetItem *> {
        if (path.isEmpty())
            return {};
        QTreeWidgetItem *group = groups.value(path[0]);
        if (!group || path.size() == 1)
            return group ? QList<QTreeWidgetItem *>{group} : QList<QTreeWidgetItem *>{};
        QTreeWidgetItem *subgroup = subgroupOf(group, path[1]);
        if (!subgroup || path.size() == 2)
            return subgroup ? QList<QTreeWidgetItem *>{subgroup} : QList<QTreeWidgetItem *>{};
        QList<QTreeWidgetItem *> designs; // names may repeat in a subgroup
        for (int d = 0; d < subgroup->childCount(); ++d) {
            if (subgroup->child(d)->text(0) == path[2])
                designs.append(subgroup->child(d));
        }
        return designs;
    };
    for (const QStringList &path : std::as_const(expanded)) {
        for (QTreeWidgetItem *item : find(path))
            item->setExpanded(true);
    }
    if (const QList<QTreeWidgetItem *> found = find(current); !found.isEmpty())
        setCurrentItem(found.first(), 0, QItemSelectionModel::NoUpdate);
    for (const QStringList &path : std::as_const(selected)) {
        for (QTreeWidgetItem *item : find(path))
            item->setSelected(true);
    }
    verticalScrollBar()->setValue(scrolledTo);
}

StoreSnapshot VELKView::loadedStore() const
{
    return snapshot;
}

// The dragged items in the order Qt hands them over, each as DragPayload::writeItem writes it,
// with a trace line for each subgroup of a dragged group. A payload travels with the store it
// was read from (DragStore), so that a drop anywhere reads it from there.
QMimeData *VELKView::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    DragPayload payload;
    for (const QTreeWidgetItem *item : items)
        payload.writeItem(static_cast<const VELKItem *>(item), SubgroupTrace::write);
    if (dragOutExporter && !payload.toBytes().isEmpty())
        return new ExportMimeData(payload.toBytes(), snapshot, dragOutFolders, dragOutExporter);
    QMimeData *data = payload.toMimeData();
    if (data->hasFormat(DragPayload::mimeType) && !snapshot.isNull())
        data->setData(DragStore::mimeType, snapshot.toBytes());
    return data;
}

void VELKView::setDragOutExporter(ExportMimeData::Exporter exporter)
{
    dragOutExporter = std::move(exporter);
    if (!dragOutFolders)
        dragOutFolders = std::make_shared<DragOutFolders>();
    if (!dragSelection)
        dragSelection = std::make_unique<DragSelectionServer>(*this);
}

// A move would let the view remove the dragged items, and a file manager that is offered a
// move of files in the same file system moves them out of the folders they are made in. The
// drag object stays Qt's: on X11 it lives until the target's answer after the drop.
void VELKView::startDrag(Qt::DropActions)
{
    QTreeWidget::startDrag(Qt::CopyAction);
}
