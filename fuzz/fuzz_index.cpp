// The design index on arbitrary bytes, twice: the index reader, read from memory, must hand
// out exactly the records that lie whole in the bytes before any damage, and the catalogue
// built from the same bytes as a file (in a memory-backed folder) must file exactly those
// records as group > subgroup > design. Both checks take time linear in the input.

#include "fuzzsupport.h"
#include "indexreader.h"
#include "indexreference.h"
#include "velkitem.h"
#include "velkview.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QHash>
#include <QList>
#include <QTemporaryDir>

namespace {

void checkReader(const QByteArray &bytes, const QList<IndexReference::Record> &records)
{
    QByteArray input = bytes;
    QBuffer buffer(&input);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    stream.setByteOrder(QDataStream::LittleEndian);
    IndexReader reader(stream);
    IndexRecord read;
    qsizetype count = 0;
    while (reader.next(read)) {
        FUZZ_CHECK(count < records.size(), "no record beyond the whole ones");
        const IndexReference::Record &record = records[count++];
        FUZZ_CHECK(read.designName == QLatin1String(record.design)
                       && read.groupName == QLatin1String(record.group)
                       && read.subgroupName == QLatin1String(record.subgroup),
                   "a record's names");
        FUZZ_CHECK(read.offset == record.offset && read.recordCount == record.recordCount,
                   "a record's values");
    }
    FUZZ_CHECK(count == records.size(), "every whole record is read");
    FUZZ_CHECK(!reader.next(read), "the reader stays at its end");
}

const VELKItem *itemOf(const QTreeWidgetItem *item)
{
    const auto *velkItem = dynamic_cast<const VELKItem *>(item);
    FUZZ_CHECK(velkItem, "every catalogue item is a VELKItem");
    return velkItem;
}

void checkFolderItem(const VELKItem *item, const QByteArray &name)
{
    FUZZ_CHECK(item->text(0) == QLatin1String(name), "folder items in order of first occurrence");
    FUZZ_CHECK(item->getOffset() == -1 && item->getRecordCount() == 0,
               "group and subgroup items carry -1 and 0");
}

// The catalogue against the records: each group once, in order of first occurrence, each
// subgroup once within its group, every record a design item at depth 2 in file order.
void checkCatalogue(const VELKView &view, const QList<IndexReference::Record> &records)
{
    // The expected tree, built in one pass: the records of each subgroup, in file order.
    struct Subgroup { QByteArray name; QList<const IndexReference::Record *> designs; };
    struct Group { QByteArray name; QList<Subgroup> subgroups; QHash<QByteArray, qsizetype> at; };
    QList<Group> groups;
    QHash<QByteArray, qsizetype> groupAt;
    for (const IndexReference::Record &record : records) {
        auto g = groupAt.find(record.group);
        if (g == groupAt.end()) {
            g = groupAt.insert(record.group, groups.size());
            groups.append({record.group, {}, {}});
        }
        Group &group = groups[*g];
        auto s = group.at.find(record.subgroup);
        if (s == group.at.end()) {
            s = group.at.insert(record.subgroup, group.subgroups.size());
            group.subgroups.append({record.subgroup, {}});
        }
        group.subgroups[*s].designs.append(&record);
    }

    FUZZ_CHECK(view.topLevelItemCount() == groups.size(), "one group item per group name");
    for (int g = 0; g < groups.size(); ++g) {
        const VELKItem *groupItem = itemOf(view.topLevelItem(g));
        checkFolderItem(groupItem, groups[g].name);
        const QList<Subgroup> &subgroups = groups[g].subgroups;
        FUZZ_CHECK(groupItem->childCount() == subgroups.size(), "one subgroup item per name");
        for (int s = 0; s < subgroups.size(); ++s) {
            const VELKItem *subgroupItem = itemOf(groupItem->child(s));
            checkFolderItem(subgroupItem, subgroups[s].name);
            const auto &designs = subgroups[s].designs;
            FUZZ_CHECK(subgroupItem->childCount() == designs.size(), "one design item per record");
            for (int d = 0; d < designs.size(); ++d) {
                const VELKItem *design = itemOf(subgroupItem->child(d));
                FUZZ_CHECK(design->text(0) == QLatin1String(designs[d]->design),
                           "design items in file order");
                FUZZ_CHECK(design->childCount() == 0, "design items are leaves at depth 2");
                FUZZ_CHECK(design->getOffset() == designs[d]->offset
                               && design->getRecordCount() == designs[d]->recordCount,
                           "a design item carries its record's values");
            }
        }
    }
}

QTemporaryDir *workFolder;
VELKView *view;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    startApplication();
    workFolder = new QTemporaryDir(QStringLiteral("/dev/shm/velk-fuzz-index-XXXXXX"));
    FUZZ_CHECK(workFolder->isValid(), "a work folder in /dev/shm");
    // One view for the whole run: each load must replace everything the one before built.
    view = new VELKView;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data),
                                                     qsizetype(size));
    const QList<IndexReference::Record> records = IndexReference::records(bytes);
    checkReader(bytes, records);

    const QString path = workFolder->filePath(QStringLiteral("designs.idx"));
    {
        QFile index(path);
        FUZZ_CHECK(index.open(QIODevice::WriteOnly | QIODevice::Truncate)
                       && index.write(bytes) == bytes.size(),
                   "the index file is written");
    }
    view->loadIndex(path);
    checkCatalogue(*view, records);
    return 0;
}
