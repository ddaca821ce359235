#include "velkview.h"

#include "dragpayload.h"
#include "velkitem.h"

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

// The index is a header (recordTotal, then a value that must be 0) followed by recordTotal
// records: three name fields (design, group, subgroup), 16 reserved bytes, the 64-bit offset
// and the 32-bit record count. Loading stops at a negative name length and at the end of the
// data; a record is placed only once it has been read whole.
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

    qint32 recordTotal = 0;
    qint32 secondHeaderValue = 0;
    indexStream >> recordTotal >> secondHeaderValue;

    // Groups are built whole and then shown in one step: attaching each item to a visible
    // tree as it is read costs more than twice as much.
    QList<QTreeWidgetItem *> newGroups;
    if (secondHeaderValue == 0) {
        for (qint32 i = 0; i < recordTotal; ++i) {
            QString designName, groupName, subgroupName;
            if (!readName(designName) || !readName(groupName) || !readName(subgroupName))
                break;
            qint64 offset = -1;
            qint32 recordCount = 0;
            indexStream.skipRawData(16);
            indexStream >> offset >> recordCount;
            if (indexStream.status() != QDataStream::Ok)
                break;
            placeRecord(designName, groupName, subgroupName, offset, recordCount, newGroups);
        }
    }
    addTopLevelItems(newGroups);
    indexFile.close();
}

// A name field: one byte that is never read, a signed length byte, then that many Latin-1
// bytes. Returns false at a negative length or at the end of the data.
bool VELKView::readName(QString &name)
{
    char field[2];
    if (indexStream.readRawData(field, 2) != 2)
        return false;
    const int length = qint8(field[1]);
    if (length < 0)
        return false;
    char text[127];
    if (indexStream.readRawData(text, length) != length)
        return false;
    name = QString::fromLatin1(text, length);
    return true;
}

void VELKView::placeRecord(const QString &designName, const QString &groupName,
                           const QString &subgroupName, qint64 offset, qint32 recordCount,
                           QList<QTreeWidgetItem *> &newGroups)
{
    VELKItem *&group = groupItems[groupName];
    if (!group) {
        group = new VELKItem;
        group->setText(0, groupName);
        newGroups.append(group);
    }
    VELKItem *&subgroup = subgroupItems[groupName][subgroupName];
    if (!subgroup) {
        subgroup = new VELKItem(group);
        subgroup->setText(0, subgroupName);
    }
    auto *design = new VELKItem(subgroup);
    design->setText(0, designName);
    design->offset = offset;
    design->recordCount = recordCount;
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
    return payload.toMimeData();
}
