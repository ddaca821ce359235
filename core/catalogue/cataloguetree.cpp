#include "cataloguetree.h"

#include "cataloguebuilder.h"
#include "filingarena.h"

#include <cstring>

namespace {

using Node = CatalogueTree::Node;

// The tree's nodes made from the groups the builder hands on, their names copied into names.
class TreeNodes : public CatalogueBuilder::Sink
{
public:
    TreeNodes(std::vector<Node> &groups, FilingArena &names)
        : groups(groups)
        , names(names)
    {
    }

    void addGroup(const CatalogueGroup &group) override
    {
        groups.push_back({kept(group.indexName()), -1, 0, {}});
        addSubgroups(groups.back(), group);
    }

    void addToGroup(qsizetype groupIndex, const CatalogueGroup &more) override
    {
        addSubgroups(groups[size_t(groupIndex)], more);
    }

private:
    QLatin1String kept(QLatin1String name)
    {
        auto *bytes = static_cast<char *>(names.allocate(size_t(name.size()), 1));
        std::memcpy(bytes, name.data(), size_t(name.size()));
        return QLatin1String(bytes, name.size());
    }

    // Each node's children are made room for at once: a vector grown design by design would
    // copy its nodes again and again, and touch twice the memory they need.
    void addSubgroups(Node &groupNode, const CatalogueGroup &group)
    {
        groupNode.children.reserve(groupNode.children.size() + size_t(group.subgroupCount()));
        group.forEachSubgroup([&](const CatalogueGroup::Subgroup &subgroup) {
            if (subgroup.joins == CatalogueGroup::NewSubgroup)
                groupNode.children.push_back({kept(subgroup.filed->name()), -1, 0, {}});
            Node &subgroupNode = subgroup.joins == CatalogueGroup::NewSubgroup
                ? groupNode.children.back()
                : groupNode.children[size_t(subgroup.joins)];
            subgroupNode.children.reserve(subgroupNode.children.size()
                                          + size_t(CatalogueGroup::designCount(subgroup)));
            CatalogueGroup::forEachDesign(subgroup, [&](const IndexFiling::Design &design) {
                subgroupNode.children.push_back(
                    {kept(design.name), design.offset, design.recordCount, {}});
            });
        });
    }

    std::vector<Node> &groups;
    FilingArena &names;
};

// Names take a few dozen bytes a design: a small catalogue's fit the first block, and a large
// one's blocks double from there.
constexpr size_t FirstNamesBlock = 64 * 1024;

} // namespace

CatalogueTree::CatalogueTree() = default;
CatalogueTree::~CatalogueTree() = default;
CatalogueTree::CatalogueTree(CatalogueTree &&) noexcept = default;
CatalogueTree &CatalogueTree::operator=(CatalogueTree &&) noexcept = default;

bool CatalogueTree::read(const QString &indexPath)
{
    groupNodes.clear();
    names = std::make_unique<FilingArena>(FirstNamesBlock);
    TreeNodes nodes(groupNodes, *names);
    return CatalogueBuilder::buildFrom(indexPath, nodes, readProblem);
}

QString CatalogueTree::problem() const
{
    return readProblem;
}

const std::vector<CatalogueTree::Node> &CatalogueTree::groups() const
{
    return groupNodes;
}
