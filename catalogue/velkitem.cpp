#include "velkitem.h"

VELKItem::VELKItem()
{
    setCatalogueFlags();
}

VELKItem::VELKItem(QTreeWidget *view)
    : QTreeWidgetItem(view)
{
    setCatalogueFlags();
}

VELKItem::VELKItem(QTreeWidgetItem *parent)
    : QTreeWidgetItem(parent)
{
    setCatalogueFlags();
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

// Items can be selected, renamed in place and dragged. Qt 6 refuses to select or drag an item
// that is not enabled, so that flag is set too; nothing can be dropped on an item.
void VELKItem::setCatalogueFlags()
{
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled
             | Qt::ItemIsEnabled);
}
