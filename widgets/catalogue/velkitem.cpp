#include "velkitem.h"

// Items can be selected, renamed in place and dragged. Qt 6 refuses to select or drag an item
// that is not enabled, so that flag is set too; nothing can be dropped on an item.
VELKItem::VELKItem()
{
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
}

VELKItem::~VELKItem() = default;

qint64 VELKItem::getOffset() const
{
    return offset;
}

qint32 VELKItem::getRecordCount() const
{
    return recordCount;
}
