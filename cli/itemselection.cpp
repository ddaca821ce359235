/*
 * Turns each ITEM into a pattern and walks the tree one level for each name of it, from the groups
 * down, keeping the nodes that still match. Literal names are looked up in an index shared by the
 * ITEMs of one select call; wildcard names are compared child by child. The items found point into
 * the tree, which must outlive them unchanged.
 */
#include "itemselection.h"

#include "cataloguepath.h"
#include "cataloguepattern.h"

std::vector<ItemSelection::Item> ItemSelection::matching(const CatalogueTree &tree,
                                                         const CataloguePattern &pattern)
{
    std::vector<Item> matches{Item()}; // the catalogue itself, whose children are the groups
    for (int depth = 0; depth < pattern.depth(); ++depth) {
        const std::optional<QString> literal = pattern.literalName(depth);
        std::vector<Item> next;
        for (const Item &parent : matches) {
            const std::vector<Node> &children = parent.node ? parent.node->children : tree.groups();
            if (literal) {
                // Siblings may share a name, and all of them are followed: among groups A, B, A
                // the literal A gives places 0 and 2, and the next level searches beneath both.
                for (int i : childrenNamed(parent.node, children, *literal))
                    next.push_back({&children[size_t(i)], parent.names + QStringList{*literal}});
                continue;
            }
            for (const Node &child : children) {
                if (pattern.matches(depth, child.name))
                    next.push_back({&child, parent.names + QStringList{child.name}});
            }
        }
        matches = std::move(next);
    }
    return matches;
}

const QList<int> &ItemSelection::childrenNamed(const Node *parent,
                                               const std::vector<Node> &children,
                                               const QString &name)
{
    const auto [index, made] = childIndex.try_emplace(parent);
    if (made) {
        for (size_t i = 0; i < children.size(); ++i)
            index->second[children[i].name].append(int(i));
    }
    // Static, since a reference to it is returned.
    static const QList<int> none;
    const auto found = index->second.constFind(name);
    return found == index->second.constEnd() ? none : *found;
}

bool ItemSelection::select(const CatalogueTree &tree, const QStringList &items, bool wildcards)
{
    selected.clear();
    selectionProblem.clear();
    // The index is keyed by node address, with nullptr for the groups, so entries left from
    // another tree would give wrong places.
    childIndex.clear();
    for (const QString &item : items) {
        CataloguePattern pattern;
        std::vector<Item> matches;
        if (pattern.read(item, wildcards)) {
            matches = matching(tree, pattern);
            if (matches.empty() && pattern.dropEmptyLast())
                matches = matching(tree, pattern);
        }
        // An ITEM that the pattern cannot read ends here too. Matches of earlier ITEMs are still
        // in selected then, so items() counts only after true.
        if (matches.empty()) {
            selectionProblem =
                tr("no such item in the catalogue: %1").arg(CataloguePath::escapedText(item));
            return false;
        }
        // Nothing is merged across ITEMs: an item given twice is selected twice.
        selected.insert(selected.end(), std::make_move_iterator(matches.begin()),
                        std::make_move_iterator(matches.end()));
    }
    return true;
}

const std::vector<ItemSelection::Item> &ItemSelection::items() const
{
    return selected;
}

QString ItemSelection::problem() const
{
    return selectionProblem;
}
