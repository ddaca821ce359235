#include "catalogueitems.h"

#include "velkitem.h"

#include <QTreeWidget>

namespace {

// How many items are built before the groups built so far are attached together: few enough
// to be still in the cache.
constexpr qsizetype AttachedTogether = 2048;

VELKItem *newFolder(const QString &name)
{
    auto *item = new VELKItem;
    item->setText(0, name);
    return item;
}

} // namespace

CatalogueItems::CatalogueItems(QTreeWidget &tree)
    : tree(tree)
{
}

VELKItem *CatalogueItems::newDesign(const IndexFiling::Design &design)
{
    auto *item = new VELKItem;
    item->setText(0, design.name);
    item->offset = design.offset;
    item->recordCount = design.recordCount;
    return item;
}

void CatalogueItems::addGroup(const CatalogueGroup &group)
{
    VELKItem *groupItem = newFolder(group.name());
    qsizetype items = 1;
    group.forEachSubgroup([&](const CatalogueGroup::Subgroup &subgroup) {
        VELKItem *subgroupItem = newFolder(subgroup.name);
        groupItem->addChild(subgroupItem);
        CatalogueGroup::forEachDesign(subgroup, [&](const IndexFiling::Design &design) {
            subgroupItem->addChild(newDesign(design));
            ++items;
        });
        ++items;
    });
    groups.append(groupItem);
    unattached.append(groupItem);
    unattachedItems += items;
    if (unattachedItems >= AttachedTogether)
        attach(unattached.size());
}

void CatalogueItems::addToGroup(qsizetype groupIndex, const CatalogueGroup &more)
{
    VELKItem *groupItem = groups[groupIndex];
    const bool inTree = groupItem->treeWidget();
    QList<QTreeWidgetItem *> newSubgroups; // of a group in the tree
    more.forEachSubgroup([&](const CatalogueGroup::Subgroup &subgroup) {
        if (subgroup.joins != CatalogueGroup::NewSubgroup) {
            QList<QTreeWidgetItem *> designs;
            CatalogueGroup::forEachDesign(subgroup, [&](const IndexFiling::Design &design) {
                designs.append(newDesign(design));
            });
            groupItem->child(subgroup.joins)->addChildren(designs);
            return;
        }
        VELKItem *subgroupItem = newFolder(subgroup.name);
        if (inTree)
            newSubgroups.append(subgroupItem);
        else
            groupItem->addChild(subgroupItem);
        CatalogueGroup::forEachDesign(subgroup, [&](const IndexFiling::Design &design) {
            subgroupItem->addChild(newDesign(design));
        });
    });
    if (inTree) {
        groupItem->addChildren(newSubgroups);
        return;
    }
    // Complete, as is every group before it: attached while its items are still in the cache.
    // The groups not yet in the tree are the last ones handed on.
    attach(groupIndex - (groups.size() - unattached.size()) + 1);
}

void CatalogueItems::attachRest()
{
    attach(unattached.size());
}

void CatalogueItems::attach(qsizetype count)
{
    tree.insertTopLevelItems(tree.topLevelItemCount(), unattached.first(count));
    unattached.remove(0, count);
    unattachedItems = 0;
}
