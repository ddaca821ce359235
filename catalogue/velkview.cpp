#include "velkview.h"

#include "dragoutfolders.h"
#include "dragpayload.h"
#include "indexreader.h"
#include "velkitem.h"

#include <QMimeData>

#include <cstdio>

namespace {

// An item is exported as a design when it points at records: a real offset (only -1 on all
// 64 bits means none) and at least one record.
bool isDesign(const VELKItem *item)
{
    return item->getOffset() != -1 && item->getRecordCount() >= 1;
}

void writeDesign(DragPayload &payload, const VELKItem *item)
{
    payload.writeDesign(item->text(0), item->getRecordCount(), item->getOffset());
}

// The trace line for each subgroup of a dragged group, on standard output.
void traceSubgroup(const QString &name)
{
    const QByteArray line = QByteArrayLiteral("non child ") + name.toLatin1() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

} // namespace

VELKView::VELKView(QWidget *parent)
    : QTreeWidget(parent)
{
    indexStream.setDevice(&indexFile);
    indexStream.setByteOrder(QDataStream::LittleEndian);
    setColumnCount(1);
    setHeaderLabels({QStringLiteral("Designs")});
    setDragEnabled(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

VELKView::~VELKView() = default;

// Records of one group, and of one subgroup, usually follow each other: the previous record's
// group and subgroup are reused without a lookup. Each new group is built whole and shown when
// the next new group begins, while its items are still in the cache; attaching every item to
// the visible tree as it was read cost more than twice as much.
void VELKView::loadIndex(QString path)
{
    indexFile.close();
    subgroupItems.clear();
    groupItems.clear();
    clear();

    indexFile.setFileName(path);
    if (!indexFile.open(QIODevice::ReadOnly))
        return;
    indexStream.resetStatus();

    IndexReader records(indexStream);
    IndexRecord record;
    VELKItem *group = nullptr;
    VELKItem *subgroup = nullptr;
    VELKItem *unshownGroup = nullptr;
    QHash<QString, VELKItem *> *subgroupsOfGroup = nullptr;
    QString groupName, subgroupName;
    while (records.next(record)) {
        if (!group || record.groupName != groupName) {
            groupName = record.groupName;
            VELKItem *&item = groupItems[groupName];
            if (!item) {
                if (unshownGroup)
                    addTopLevelItem(unshownGroup);
                item = unshownGroup = new VELKItem;
                item->setText(0, groupName);
            }
            group = item;
            subgroupsOfGroup = &subgroupItems[groupName]; // valid until the next new group
            subgroup = nullptr;
        }
        if (!subgroup || record.subgroupName != subgroupName) {
            subgroupName = record.subgroupName;
            VELKItem *&item = (*subgroupsOfGroup)[subgroupName];
            if (!item) {
                item = new VELKItem(group);
                item->setText(0, subgroupName);
            }
            subgroup = item;
        }
        auto *design = new VELKItem;
        design->setText(0, record.designName);
        design->offset = record.offset;
        design->recordCount = record.recordCount;
        subgroup->addChild(design);
    }
    if (unshownGroup)
        addTopLevelItem(unshownGroup);
    indexFile.close();
}

// Each dragged design becomes a design entry. A dragged group or subgroup becomes a folder
// entry followed by its contents and closed by an end-of-folder entry; the walk looks at most
// two levels below a dragged item. A subgroup's designs are written whenever they have an
// offset; a group's designs only when they pass the design test.
QMimeData *VELKView::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    DragPayload payload;
    for (const QTreeWidgetItem *treeItem : items) {
        const auto *item = static_cast<const VELKItem *>(treeItem);
        if (isDesign(item)) {
            writeDesign(payload, item);
            continue;
        }
        if (item->childCount() == 0)
            continue;
        payload.writeFolder(item->text(0));
        for (int i = 0; i < item->childCount(); ++i) {
            const auto *child = static_cast<const VELKItem *>(item->child(i));
            if (child->childCount() > 0) {
                payload.writeFolder(child->text(0));
                traceSubgroup(child->text(0));
                for (int j = 0; j < child->childCount(); ++j) {
                    const auto *grandchild = static_cast<const VELKItem *>(child->child(j));
                    if (isDesign(grandchild))
                        writeDesign(payload, grandchild);
                }
                payload.writeEndOfFolder();
            } else if (child->getOffset() != -1) {
                writeDesign(payload, child);
            }
        }
        payload.writeEndOfFolder();
    }
    QMimeData *data = payload.toMimeData();
    if (!dragOutExporter || !data->hasFormat(DragPayload::mimeType))
        return data;
    const QByteArray bytes = data->data(DragPayload::mimeType);
    delete data;
    return new ExportMimeData(bytes, *dragOutFolders, dragOutExporter);
}

void VELKView::setDragOutExporter(ExportMimeData::Exporter exporter)
{
    dragOutExporter = std::move(exporter);
    if (!dragOutFolders)
        dragOutFolders = std::make_unique<DragOutFolders>();
}

// A move would let the view remove the dragged items, and a file manager that is offered a
// move of files in the same file system moves them out of the folders they are made in. The
// drag object stays Qt's: on X11 it lives until the target's answer after the drop.
void VELKView::startDrag(Qt::DropActions)
{
    QTreeWidget::startDrag(Qt::CopyAction);
}
