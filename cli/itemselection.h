#ifndef ITEMSELECTION_H
#define ITEMSELECTION_H

#include "cataloguetree.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <unordered_map>
#include <vector>

class CataloguePattern;

// The catalogue items that export's ITEM arguments stand for, as if selected in that order: an
// ITEM names every group, subgroup or design of its path (CataloguePath), in catalogue order;
// with wildcards, every one whose path matches it (CataloguePattern), each once. A trailing
// "/" is taken as no "/" where no item's last name is empty there. An ITEM that stands for
// nothing is refused, and so the whole selection.
class ItemSelection
{
    Q_DECLARE_TR_FUNCTIONS(ItemSelection)

public:
    struct Item
    {
        const CatalogueTree::Node *node = nullptr;
        QStringList names; // of its path, the group's first
    };

    // False, with problem() saying which ITEM, when one stands for nothing.
    bool select(const CatalogueTree &tree, const QStringList &items, bool wildcards);
    const std::vector<Item> &items() const;
    QString problem() const;

private:
    using Node = CatalogueTree::Node;

    // Every node whose path matches pattern, in catalogue order.
    std::vector<Item> matching(const CatalogueTree &tree, const CataloguePattern &pattern);
    // The places among children, parent's (nullptr: the groups), of those called name, in
    // order; looked up in an index of parent's children made on the first call for it, so
    // that thousands of items cost one pass over each folder's children.
    const QList<int> &childrenNamed(const Node *parent, const std::vector<Node> &children,
                                    const QString &name);

    std::unordered_map<const Node *, QHash<QString, QList<int>>> childIndex;
    std::vector<Item> selected;
    QString selectionProblem;
};

#endif
