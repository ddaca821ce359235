// The design index loader on arbitrary bytes: the catalogue it builds must be exactly the
// records that lie whole in the file before any damage, filed as group > subgroup > design.

#include "fuzzsupport.h"
#include "velkitem.h"
#include "velkview.h"

#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <memory>

namespace {

struct IndexRecord
{
    QString design, group, subgroup;
    qint64 offset;
    qint32 recordCount;
};

// The records a loader may build, read straight from the bytes: the header's recordTotal
// (with 0 as second value), stopping at a negative name length or a record cut short.
QList<IndexRecord> wholeRecords(const uchar *data, size_t size)
{
    QList<IndexRecord> records;
    if (size < 8 || qFromLittleEndian<qint32>(data + 4) != 0)
        return records;
    const qint32 recordTotal = qFromLittleEndian<qint32>(data);
    size_t at = 8;
    auto readName = [&](QString &name) {
        if (size - at < 2 || qint8(data[at + 1]) < 0 || size - at < 2u + data[at + 1])
            return false;
        name = QString::fromLatin1(reinterpret_cast<const char *>(data + at + 2), data[at + 1]);
        at += 2 + data[at + 1];
        return true;
    };
    while (records.size() < recordTotal) {
        IndexRecord record;
        if (!readName(record.design) || !readName(record.group) || !readName(record.subgroup)
            || size - at < 28) {
            break;
        }
        record.offset = qFromLittleEndian<qint64>(data + at + 16);
        record.recordCount = qFromLittleEndian<qint32>(data + at + 24);
        at += 28;
        records.append(record);
    }
    return records;
}

const VELKItem *itemOf(const QTreeWidgetItem *item)
{
    const auto *velkItem = dynamic_cast<const VELKItem *>(item);
    FUZZ_CHECK(velkItem, "every catalogue item is a VELKItem");
    return velkItem;
}

const VELKItem *childNamed(const QTreeWidgetItem *parent, const QString &name)
{
    for (int i = 0; i < parent->childCount(); ++i) {
        if (parent->child(i)->text(0) == name)
            return itemOf(parent->child(i));
    }
    return nullptr;
}

void checkFolderItem(const VELKItem *item)
{
    FUZZ_CHECK(item->getOffset() == -1 && item->getRecordCount() == 0,
               "group and subgroup items carry -1 and 0");
    FUZZ_CHECK(item->childCount() > 0, "group and subgroup items are never empty");
}

// The catalogue against the records: each group once, in order of first occurrence, each
// subgroup once within its group, every record a design item at depth 2 in file order.
void checkCatalogue(const VELKView &view, const QList<IndexRecord> &records)
{
    QList<QString> groups;
    int designItems = 0;
    for (const IndexRecord &record : records) {
        if (!groups.contains(record.group))
            groups.append(record.group);
    }
    FUZZ_CHECK(view.topLevelItemCount() == groups.size(), "one group item per group name");
    for (int g = 0; g < groups.size(); ++g) {
        const VELKItem *group = itemOf(view.topLevelItem(g));
        FUZZ_CHECK(group->text(0) == groups[g], "groups in order of first occurrence");
        checkFolderItem(group);
        QList<QString> subgroups;
        for (const IndexRecord &record : records) {
            if (record.group == groups[g] && !subgroups.contains(record.subgroup))
                subgroups.append(record.subgroup);
        }
        FUZZ_CHECK(group->childCount() == subgroups.size(), "one subgroup item per name");
        for (int s = 0; s < subgroups.size(); ++s) {
            const VELKItem *subgroup = itemOf(group->child(s));
            FUZZ_CHECK(subgroup->text(0) == subgroups[s], "subgroups in order of first occurrence");
            checkFolderItem(subgroup);
            designItems += subgroup->childCount();
        }
    }
    FUZZ_CHECK(designItems == records.size(), "one design item per record");

    QHash<const QTreeWidgetItem *, int> placed; // design items of each subgroup matched so far
    for (const IndexRecord &record : records) {
        const VELKItem *subgroup = childNamed(view.topLevelItem(int(groups.indexOf(record.group))),
                                              record.subgroup);
        FUZZ_CHECK(subgroup, "the record's subgroup item is under its group");
        const VELKItem *design = itemOf(subgroup->child(placed[subgroup]++));
        FUZZ_CHECK(design->text(0) == record.design, "design items in file order");
        FUZZ_CHECK(design->childCount() == 0, "design items are leaves at depth 2");
        FUZZ_CHECK(design->getOffset() == record.offset
                       && design->getRecordCount() == record.recordCount,
                   "a design item carries its record's values");
    }
}

QTemporaryDir *workFolder;
VELKView *view;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    startApplication();
    workFolder = new QTemporaryDir;
    // One view for the whole run: each load must replace everything the one before built.
    view = new VELKView;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = workFolder->filePath(QStringLiteral("designs.idx"));
    {
        QFile index(path);
        FUZZ_CHECK(index.open(QIODevice::WriteOnly | QIODevice::Truncate)
                       && index.write(reinterpret_cast<const char *>(data), qint64(size))
                           == qint64(size),
                   "the index file is written");
    }
    view->loadIndex(path);
    checkCatalogue(*view, wholeRecords(data, size));
    return 0;
}
