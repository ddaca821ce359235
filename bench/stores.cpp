#include "stores.h"

#include <QHash>
#include <QSet>

#include <algorithm>


namespace {

// Names of 8 to 24 characters: letters, digits, a few Latin-1 letters, spaces and dashes.
QByteArray randomName(std::mt19937 &random)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                   "0123456789 -_\xe4\xe9\xf6\xfc\xdf";
    const int length = 8 + int(random() % 17);
    QByteArray name(length, Qt::Uninitialized);
    for (char &c : name)
        c = alphabet[random() % (sizeof(alphabet) - 1)];
    return name;
}

} // namespace

Catalogue makeCatalogue(int groupCount, int subgroupsPerGroup, int designsPerSubgroup, quint32 seed)
{
    std::mt19937 random(seed);
    Catalogue catalogue;
    catalogue.subgroupsPerGroup = subgroupsPerGroup;
    catalogue.designsPerSubgroup = designsPerSubgroup;
    const qsizetype designCount = qsizetype(groupCount) * subgroupsPerGroup * designsPerSubgroup;
    catalogue.text.reserve(designCount * 17 + groupCount * subgroupsPerGroup * 17);
    catalogue.designs.reserve(designCount);

    auto addName = [&](QList<NameRef> &names, QSet<QByteArray> &taken) {
        QByteArray name;
        do {
            name = randomName(random);
        } while (taken.contains(name));
        taken.insert(name);
        names.append({catalogue.text.size(), int(name.size())});
        catalogue.text += name;
    };
    QSet<QByteArray> groupNames, subgroupNames;
    for (int g = 0; g < groupCount; ++g) {
        addName(catalogue.groups, groupNames);
        for (int s = 0; s < subgroupsPerGroup; ++s) {
            addName(catalogue.subgroups, subgroupNames);
            QSet<QByteArray> designNames;
            for (int d = 0; d < designsPerSubgroup; ++d)
                addName(catalogue.designs, designNames);
        }
    }
    return catalogue;
}

// The catalogue of the index load: 100 groups of 100 subgroups.
Catalogue loadCatalogue(int designCount)
{
    return makeCatalogue(100, 100, designCount / 10000, quint32(designCount));
}

// The subgroup (numbered across the catalogue) of each record of the index, in file order: every
// subgroup gets designsPerSubgroup records.
QList<qsizetype> subgroupOrder(const Catalogue &catalogue, StoreShape shape)
{
    const qsizetype groupCount = catalogue.groups.size();
    const qsizetype perGroup = catalogue.subgroupsPerGroup;
    const qsizetype perSubgroup = catalogue.designsPerSubgroup;
    const qsizetype designCount = catalogue.designs.size();
    QList<qsizetype> order(designCount);
    for (qsizetype i = 0; i < designCount; ++i) {
        if (shape == StoreShape::Interleaved) {
            // Record i is the (i / groupCount)-th of group i % groupCount, whose subgroups take
            // turns as well.
            const qsizetype ofGroup = i / groupCount;
            order[i] = i % groupCount * perGroup + ofGroup % perGroup;
        } else {
            order[i] = i / perSubgroup;
        }
    }
    if (shape == StoreShape::Random)
        std::shuffle(order.begin(), order.end(), std::mt19937(quint32(designCount) + 3));
    return order;
}

// An index of the catalogue whose designs point at records that the data file does not hold:
// the load reads the index alone. The records come in the order of the shape, and the names
// are given so that the catalogue, filed by first occurrence, is the catalogue's tree in its
// own order whatever the shape.
StoreWriter indexOnlyStore(const Catalogue &catalogue, StoreShape shape)
{
    const int perGroup = catalogue.subgroupsPerGroup;
    const int perSubgroup = catalogue.designsPerSubgroup;
    QHash<qsizetype, qsizetype> groupRank;    // group of the order -> group of the tree
    QHash<qsizetype, qsizetype> subgroupRank; // subgroup of the order -> subgroup of the tree
    QList<int> subgroupsSeen(catalogue.groups.size(), 0);
    QList<int> designsSeen(catalogue.subgroups.size(), 0);
    StoreWriter store;
    std::mt19937 random(7);
    qint64 offset = 0;
    for (qsizetype label : subgroupOrder(catalogue, shape)) {
        auto groupAt = groupRank.find(label / perGroup);
        if (groupAt == groupRank.end())
            groupAt = groupRank.insert(label / perGroup, groupRank.size());
        const qsizetype group = *groupAt;
        auto subgroupAt = subgroupRank.find(label);
        if (subgroupAt == subgroupRank.end())
            subgroupAt = subgroupRank.insert(label, group * perGroup + subgroupsSeen[group]++);
        const qsizetype subgroup = *subgroupAt;
        const qsizetype design = subgroup * perSubgroup + designsSeen[subgroup]++;
        const qint32 recordCount = 1 + qint32(random() % 1000);
        store.addIndexRecord(catalogue.bytes(catalogue.groups[group]),
                             catalogue.bytes(catalogue.subgroups[subgroup]),
                             catalogue.bytes(catalogue.designs[design]), offset, recordCount);
        offset += 26 * qint64(recordCount);
    }
    return store;
}

QString shapeName(StoreShape shape)
{
    switch (shape) {
    case StoreShape::Grouped:
        return QStringLiteral("grouped");
    case StoreShape::Interleaved:
        return QStringLiteral("interleaved");
    case StoreShape::Random:
        return QStringLiteral("random order");
    }
    return {};
}

// The floor of the index load: the same tree of plain items, each given its text before it is
// attached and each group attached whole. Kept out of line so a profiler can collect inside it.
Q_NEVER_INLINE void buildFloorTree(QTreeWidget &tree, const Catalogue &catalogue)
{
    qsizetype subgroupAt = 0, designAt = 0;
    for (const NameRef &groupName : catalogue.groups) {
        auto *group = new QTreeWidgetItem;
        group->setText(0, catalogue.string(groupName));
        for (int s = 0; s < catalogue.subgroupsPerGroup; ++s) {
            auto *subgroup = new QTreeWidgetItem;
            subgroup->setText(0, catalogue.string(catalogue.subgroups[subgroupAt++]));
            for (int d = 0; d < catalogue.designsPerSubgroup; ++d) {
                auto *design = new QTreeWidgetItem;
                design->setText(0, catalogue.string(catalogue.designs[designAt++]));
                subgroup->addChild(design);
            }
            group->addChild(subgroup);
        }
        tree.addTopLevelItem(group);
    }
}

bool holdsCatalogue(const QTreeWidget &tree, const Catalogue &catalogue)
{
    if (tree.topLevelItemCount() != catalogue.groups.size())
        return false;
    qsizetype subgroupAt = 0, designAt = 0;
    for (int g = 0; g < tree.topLevelItemCount(); ++g) {
        const QTreeWidgetItem *group = tree.topLevelItem(g);
        if (group->text(0) != catalogue.string(catalogue.groups[g])
            || group->childCount() != catalogue.subgroupsPerGroup) {
            return false;
        }
        for (int s = 0; s < group->childCount(); ++s) {
            const QTreeWidgetItem *subgroup = group->child(s);
            if (subgroup->text(0) != catalogue.string(catalogue.subgroups[subgroupAt++])
                || subgroup->childCount() != catalogue.designsPerSubgroup) {
                return false;
            }
            for (int d = 0; d < subgroup->childCount(); ++d) {
                if (subgroup->child(d)->text(0) != catalogue.string(catalogue.designs[designAt++]))
                    return false;
            }
        }
    }
    return true;
}

ComponentRecord randomRecord(std::mt19937 &random, bool longRecord, Values values)
{
    const bool narrow = values == Values::Narrow;
    ComponentRecord record;
    record.kind = longRecord ? 1 : 0;
    record.valueA = qint32(random());
    record.valueB = qint32(narrow ? random() % 400 : random());
    record.valueC = qint32(narrow ? random() % 300 : random());
    record.valueD = qint32(random());
    record.skippedValue = qint32(random());
    record.extraValue = longRecord ? qint32(random()) : 0;
    return record;
}

// count records, half of them of kind 1 (28 bytes), in a seeded random order. With `distinct`
// 0 every record is drawn afresh; otherwise each repeats one of `distinct` components, with a
// skippedValue of its own.
QList<ComponentRecord> conversionRecords(int count, int distinct, Values values, quint32 seed)
{
    std::mt19937 random(seed);
    QList<ComponentRecord> records;
    records.reserve(count);
    if (distinct == 0) {
        for (int i = 0; i < count; ++i)
            records.append(randomRecord(random, random() % 2 == 0, values));
        return records;
    }
    QList<ComponentRecord> components;
    for (int i = 0; i < distinct; ++i)
        components.append(randomRecord(random, i % 2 == 0, values));
    for (int i = 0; i < count; ++i) {
        ComponentRecord record = components[qsizetype(random() % quint32(distinct))];
        record.skippedValue = qint32(random());
        records.append(record);
    }
    return records;
}

// 20 records of one exported design, about a third repeating an earlier one.
QList<ComponentRecord> designRecords(std::mt19937 &random)
{
    QList<ComponentRecord> records;
    for (int i = 0; i < 20; ++i) {
        if (i > 0 && random() % 3 == 0) {
            ComponentRecord record = records[qsizetype(random() % quint32(i))];
            record.skippedValue = qint32(random());
            records.append(record);
        } else {
            records.append(randomRecord(random, random() % 2 == 0));
        }
    }
    return records;
}
