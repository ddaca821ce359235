#ifndef CATALOGUEITEMS_H
#define CATALOGUEITEMS_H

#include "cataloguebuilder.h"

#include <QList>

class QTreeWidget;
class QTreeWidgetItem;
class VELKItem;

// Makes the window's catalogue items (VELKItem) from the groups CatalogueBuilder hands on and
// puts them into an empty tree, in the order they are handed on.
//
// A group is built whole before it is attached, and a subgroup is attached to its group before
// its designs are added, so that adding a design walks no more than the design. Groups are
// attached to the tree whole, a few at a time as soon as they are built (AttachedTogether):
// attaching walks the items twice (to hand them the tree, to apply hidden rows), which costs
// little while they are still in the cache, and the model announces the groups attached
// together once instead of every row. A group that more is handed on for is attached as soon
// as it is complete. What comes back of a group already in the tree is added
// with one call for a subgroup's new designs and one for the group's new subgroups, so that
// each is announced once.
class CatalogueItems : public CatalogueBuilder::Sink
{
public:
    explicit CatalogueItems(QTreeWidget &tree);

    void addGroup(const CatalogueGroup &group) override;
    void addToGroup(qsizetype groupIndex, const CatalogueGroup &more) override;

    // Attaches the groups built but not yet in the tree; called once the build is done.
    void attachRest();

private:
    static VELKItem *newDesign(const IndexFiling::Design &design);
    // Attaches the first count groups not yet in the tree.
    void attach(qsizetype count);

    QTreeWidget &tree;
    QList<VELKItem *> groups;            // every group handed on, in order
    QList<QTreeWidgetItem *> unattached; // built whole, not yet in the tree, in order
    qsizetype unattachedItems = 0;       // theirs, with their subgroups and designs
};

#endif
