#include "cataloguetree.h"

#include "cataloguebuilder.h"
#include "indexreader.h"
#include "storefile.h"

#include <QDataStream>
#include <QFile>

namespace {

using Node = CatalogueTree::Node;

// The tree's nodes made from the groups the builder hands on.
class TreeNodes : public CatalogueBuilder::Sink
{
public:
    explicit TreeNodes(std::vector<Node> &groups)
        : groups(groups)
    {
    }

    void addGroup(const CatalogueGroup &group) override
    {
        groups.push_back({group.name(), -1, 0, {}});
        addSubgroups(groups.back(), group);
    }

    void addToGroup(qsizetype groupIndex, const CatalogueGroup &more) override
    {
        addSubgroups(groups[size_t(groupIndex)], more);
    }

private:
    static void addSubgroups(Node &groupNode, const CatalogueGroup &group)
    {
        group.forEachSubgroup([&](const CatalogueGroup::Subgroup &subgroup) {
            if (subgroup.joins == CatalogueGroup::NewSubgroup)
                groupNode.children.push_back({subgroup.name, -1, 0, {}});
            Node &subgroupNode = subgroup.joins == CatalogueGroup::NewSubgroup
                ? groupNode.children.back()
                : groupNode.children[size_t(subgroup.joins)];
            CatalogueGroup::forEachDesign(subgroup, [&](const IndexFiling::Design &design) {
                subgroupNode.children.push_back(
                    {QString(design.name), design.offset, design.recordCount, {}});
            });
        });
    }

    std::vector<Node> &groups;
};

} // namespace

bool CatalogueTree::read(const QString &indexPath)
{
    groupNodes.clear();
    StoreFile index = StoreFile::open(indexPath);
    readProblem = index.problem();
    QFile file;
    if (!index.handTo(file))
        return false;
    QDataStream stream(&file);
    stream.setByteOrder(QDataStream::LittleEndian);
    IndexReader records(stream);
    TreeNodes nodes(groupNodes);
    CatalogueBuilder::build(records, nodes);
    return true;
}

QString CatalogueTree::problem() const
{
    return readProblem;
}

const std::vector<CatalogueTree::Node> &CatalogueTree::groups() const
{
    return groupNodes;
}
