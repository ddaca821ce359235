#include "velkview.h"

#include "cataloguebuilder.h"
#include "cataloguefind.h"
#include "catalogueitems.h"
#include "dragoutfolders.h"
#include "dragpayload.h"
#include "dragselectionserver.h"
#include "dragstore.h"
#include "storefile.h"
#include "subgrouptrace.h"
#include "velkitem.h"

#include <QDrag>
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

// The drag's picture names what is dragged in one line: the first name and how many more
// when all are of one kind, the count of each kind when they are mixed. A list of every name
// would cover the folders the drag is meant to land on.
QString dragLabelOf(const QList<QTreeWidgetItem *> &items)
{
    int groups = 0;
    int subgroups = 0;
    int designs = 0;
    for (const QTreeWidgetItem *item : items) {
        if (!item->parent())
            ++groups;
        else if (static_cast<const VELKItem *>(item)->getOffset() < 0)
            ++subgroups;
        else
            ++designs;
    }
    const int kinds = (groups > 0) + (subgroups > 0) + (designs > 0);
    if (items.size() == 1)
        return items.first()->text(0);
    if (kinds == 1)
        return VELKView::tr("%1 and %2 more").arg(items.first()->text(0)).arg(items.size() - 1);
    QStringList counts;
    if (groups > 0)
        counts.append(VELKView::tr("%n group(s)", nullptr, groups));
    if (subgroups > 0)
        counts.append(VELKView::tr("%n subgroup(s)", nullptr, subgroups));
    if (designs > 0)
        counts.append(VELKView::tr("%n design(s)", nullptr, designs));
    return counts.join(QStringLiteral(", "));
}

QPixmap dragPicture(const QWidget &view, const QString &label)
{
    constexpr int Padding = 4;
    constexpr int NameWidthInCharacters = 40;
    const QFontMetrics metrics(view.font());
    const QString text = metrics.elidedText(label, Qt::ElideMiddle,
                                            metrics.averageCharWidth() * NameWidthInCharacters);
    const qreal ratio = view.devicePixelRatioF();
    QPixmap picture(
        QSize(metrics.horizontalAdvance(text) + 2 * Padding, metrics.height() + 2 * Padding)
        * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const QRectF box(QPointF(0, 0), picture.deviceIndependentSize());
    painter.setPen(view.palette().color(QPalette::Highlight));
    painter.setBrush(view.palette().color(QPalette::Base));
    painter.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.setPen(view.palette().color(QPalette::Text));
    painter.setFont(view.font());
    painter.drawText(box, Qt::AlignCenter, text);
    return picture;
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
    CatalogueItems items(*this);
    QString problem;
    if (!CatalogueBuilder::buildFrom(path, items, problem)) {
        showEmpty(problem);
        return;
    }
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
// drag object stays Qt's: on X11 it lives until the target's answer after the drop. The
// picture hangs from the pointer's tip down and to the right, so that the row name under the
// pointer stays readable.
void VELKView::startDrag(Qt::DropActions)
{
    QModelIndexList indexes;
    QList<QTreeWidgetItem *> items;
    for (const QModelIndex &index : selectedIndexes()) {
        if (index.column() == 0 && model()->flags(index).testFlag(Qt::ItemIsDragEnabled)) {
            indexes.append(index);
            items.append(itemFromIndex(index));
        }
    }
    if (indexes.isEmpty())
        return;
    QMimeData *data = model()->mimeData(indexes);
    if (!data)
        return;
    auto *drag = new QDrag(this);
    drag->setPixmap(dragPicture(*this, dragLabelOf(items)));
    drag->setHotSpot(QPoint(0, 0));
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}
