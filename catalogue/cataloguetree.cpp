/*
 * Builds a tree of groups, subgroups and designs from the records of an index file. Groups and
 * subgroups stand in the order the records first name them, and records of one subgroup that lie
 * apart in the file still meet under one node. read() starts from an empty tree, so references
 * into groups() from before it are no longer valid.
 */
#include "cataloguetree.h"

#include "indexreader.h"
#include "storefile.h"

#include <QDataStream>
#include <QFile>
#include <QHash>

bool CatalogueTree::read(const QString &indexPath)
{
    groupNodes.clear();
    StoreFile index = StoreFile::open(indexPath);
    readProblem = index.problem();
    QFile file;
    if (!index.isOpen()
        || !file.open(index.release(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        return false;
    }
    QDataStream stream(&file);
    stream.setByteOrder(QDataStream::LittleEndian);
    IndexReader records(stream);

    // Nodes are found by index: the vectors move as they grow.
    QHash<QString, size_t> groupIndex;
    // Entry i belongs to groupNodes[i], so both must grow together; its values are positions in
    // that group's children.
    std::vector<QHash<QString, size_t>> subgroupIndex;
    IndexRecord record;
    while (records.next(record)) {
        const QString groupName = record.groupName;
        auto group = groupIndex.find(groupName);
        if (group == groupIndex.end()) {
            group = groupIndex.insert(groupName, groupNodes.size());
            groupNodes.push_back({groupName, -1, 0, {}});
            subgroupIndex.emplace_back();
        }
        Node &groupNode = groupNodes[*group];
        const QString subgroupName = record.subgroupName;
        QHash<QString, size_t> &subgroups = subgroupIndex[*group];
        auto subgroup = subgroups.find(subgroupName);
        if (subgroup == subgroups.end()) {
            subgroup = subgroups.insert(subgroupName, groupNode.children.size());
            groupNode.children.push_back({subgroupName, -1, 0, {}});
        }
        // Designs are not looked up by name: two records naming the same design give two nodes.
        groupNode.children[*subgroup].children.push_back(
            {QString(record.designName), record.offset, record.recordCount, {}});
    }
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
