#ifndef VELKITEM_H
#define VELKITEM_H

#include <QTreeWidgetItem>

// A node of the design catalogue: a group, a subgroup or a design. Its name is its text in
// column 0. A design item carries the offset of its first component record in the design data
// file and its number of records; group and subgroup items keep -1 and 0.
class VELKItem : public QTreeWidgetItem
{
public:
    // Not yet part of any tree: the catalogue builds a group whole before showing it.
    VELKItem();
    ~VELKItem() override;

    qint64 getOffset() const;
    qint32 getRecordCount() const;

private:
    friend class CatalogueItems; // sets the two values when it builds a design item

    qint64 offset = -1;
    qint32 recordCount = 0;
};

#endif
