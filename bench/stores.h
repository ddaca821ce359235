#ifndef BENCH_STORES_H
#define BENCH_STORES_H

// What the benchmark measures on: catalogues of random names, stores of them in three shapes,
// the floor's tree of the index load, and component records for the conversion and the export.

#include "storewriter.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTreeWidget>

#include <random>

struct NameRef
{
    qsizetype start = 0;
    int length = 0;
};

// The names of a catalogue, back to back in one buffer as the index file holds them. Every
// group has the same number of subgroups, every subgroup the same number of designs; the lists
// run group by group and subgroup by subgroup. Group and subgroup names are unique across the
// catalogue, design names within their subgroup, so every design has a path of its own.
struct Catalogue
{
    QByteArray text;
    QList<NameRef> groups;
    QList<NameRef> subgroups;
    QList<NameRef> designs;
    int subgroupsPerGroup = 0;
    int designsPerSubgroup = 0;

    QByteArray bytes(NameRef name) const { return text.mid(name.start, name.length); }
    QString string(NameRef name) const
    {
        return QString::fromLatin1(text.constData() + name.start, name.length);
    }
};

// groupCount groups of subgroupsPerGroup subgroups of designsPerSubgroup designs.
Catalogue makeCatalogue(int groupCount, int subgroupsPerGroup, int designsPerSubgroup,
                        quint32 seed);

// The catalogue of the index load: 100 groups of 100 subgroups.
Catalogue loadCatalogue(int designCount);

// Calls visit(group, subgroup, design) with the list positions of every design, in order.
template<typename Visit>
void forEachDesign(const Catalogue &catalogue, Visit visit)
{
    qsizetype subgroup = 0, design = 0;
    for (qsizetype group = 0; group < catalogue.groups.size(); ++group) {
        for (int s = 0; s < catalogue.subgroupsPerGroup; ++s, ++subgroup) {
            for (int d = 0; d < catalogue.designsPerSubgroup; ++d, ++design)
                visit(group, subgroup, design);
        }
    }
}

// The order of an index's records. Grouped: each group's records together, and each
// subgroup's within them. Interleaved: the group changes at every record, as in a store written
// over time. Random: a seeded random order.
enum class StoreShape { Grouped, Interleaved, Random };

StoreWriter indexOnlyStore(const Catalogue &catalogue, StoreShape shape);
QString shapeName(StoreShape shape);

// The floor of the index load: the same tree of plain items, each given its text before it is
// attached and each group attached whole. Kept out of line so a profiler can collect inside it.
void buildFloorTree(QTreeWidget &tree, const Catalogue &catalogue);

// True when tree holds the catalogue's groups, subgroups and designs in its order.
bool holdsCatalogue(const QTreeWidget &tree, const Catalogue &catalogue);

// Wide values spread over all 32 bits. Narrow ones keep valueB below 400 and valueC below 300,
// as small coordinates do, so that only 120,000 bucket keys occur and many distinct entries
// share one; valueA, valueD and extraValue keep them distinct.
enum class Values { Wide, Narrow };

ComponentRecord randomRecord(std::mt19937 &random, bool longRecord, Values values = Values::Wide);

// count records, half of them of kind 1 (28 bytes), in a seeded random order. With `distinct`
// 0 every record is drawn afresh; otherwise each repeats one of `distinct` components, with a
// skippedValue of its own.
QList<ComponentRecord> conversionRecords(int count, int distinct, Values values, quint32 seed);

// 20 records of one exported design, about a third repeating an earlier one.
QList<ComponentRecord> designRecords(std::mt19937 &random);

#endif
