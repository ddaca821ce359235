#include "itemselection.h"

#include "cataloguepath.h"
#include "cataloguepattern.h"

namespace {

using Item = ItemSelection::Item;
using Node = CatalogueTree::Node;

// Every node whose path matches pattern, in catalogue order: the level of groups, then the
// children of those that matched, and so on.
std::vector<Item> matching(const CatalogueTree &tree, const CataloguePattern &pattern)
{
    std::vector<Item> level;
    for (const Node &group : tree.groups())
        level.push_back({&group, {group.name}});
    std::vector<Item> matches;
    for (int depth = 0; depth < pattern.depth(); ++depth) {
        matches.clear();
        for (Item &item : level) {
            if (pattern.matches(depth, item.node->name))
                matches.push_back(std::move(item));
        }
        level.clear();
        if (depth + 1 == pattern.depth())
            break;
        for (const Item &item : matches) {
            for (const Node &child : item.node->children)
                level.push_back({&child, item.names + QStringList{child.name}});
        }
    }
    return matches;
}

} // namespace

bool ItemSelection::select(const CatalogueTree &tree, const QStringList &items, bool wildcards)
{
    selected.clear();
    selectionProblem.clear();
    for (const QString &item : items) {
        CataloguePattern pattern;
        std::vector<Item> matches;
        if (pattern.read(item, wildcards)) {
            matches = matching(tree, pattern);
            if (matches.empty() && pattern.dropEmptyLast())
                matches = matching(tree, pattern);
        }
        if (matches.empty()) {
            selectionProblem =
                tr("no such item in the catalogue: %1").arg(CataloguePath::escapedText(item));
            return false;
        }
        selected.insert(selected.end(), std::make_move_iterator(matches.begin()),
                        std::make_move_iterator(matches.end()));
    }
    return true;
}

const std::vector<Item> &ItemSelection::items() const
{
    return selected;
}

QString ItemSelection::problem() const
{
    return selectionProblem;
}
