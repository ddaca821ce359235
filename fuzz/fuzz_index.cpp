// The design index on arbitrary bytes, twice: the index reader, read from memory, must hand
// out exactly the records that lie whole in the bytes before any damage, and the catalogue
// built from the same bytes as a file (in a memory-backed folder) must file exactly those
// records as group > subgroup > design, and the drag data of every group read straight from the
// file must be what a drag of every group of that catalogue writes, where each group's records
// lie together. The checks take time linear in the input.

#include "cataloguepayload.h"
#include "dragpayload.h"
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

#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

void checkReader(const QByteArray &bytes, const QList<IndexReference::Record> &records)
{
    QByteArray input = bytes;
    QBuffer buffer(&input);
    buffer.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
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

// Numbers names by first occurrence: an open-addressing table of numbers that lives for the
// whole run and is only cleared for the next input, so that numbering costs no allocation once
// the table has grown to the largest input's size.
class Numbering
{
public:
    // Forgets every name; room for count names.
    void reset(size_t count)
    {
        size_t capacity = 16;
        while (capacity < 2 * count)
            capacity *= 2;
        numbers.assign(capacity, None);
    }

    // The number of the name that same(number) finds, or -1; then where to put it with put().
    template<typename Same>
    int find(size_t hash, Same same)
    {
        const size_t mask = numbers.size() - 1;
        for (at = hash & mask; numbers[at] != None; at = (at + 1) & mask) {
            if (same(numbers[at]))
                return numbers[at];
        }
        return None;
    }

    // Files number under the name that the last find() did not find.
    void put(int number) { numbers[at] = number; }

    static constexpr int None = -1;

private:
    std::vector<int> numbers;
    size_t at = 0;
};

// The catalogue against the records: each group once, in order of first occurrence, each
// subgroup once within its group, every record a design item at depth 2 in file order.
//
// The expected tree is worked out in one pass and kept as chains of numbers in tables that
// live for the whole run: groups and subgroups numbered by first occurrence, each group's
// subgroups and each subgroup's records linked in order. Under the sanitizers, allocating a
// list and a table per group cost more than the load it checks.
void checkCatalogue(const VELKView &view, const QList<IndexReference::Record> &records)
{
    constexpr int None = -1;
    static Numbering groupAt, subgroupAt;
    static std::vector<const QByteArray *> groupNames, subgroupNames;
    static std::vector<int> firstSubgroup, lastSubgroup, subgroupCount; // of each group
    static std::vector<int> groupOf, nextSubgroup, firstRecord, lastRecord,
        recordCount;                    // of each subgroup
    static std::vector<int> nextRecord; // of each record
    groupAt.reset(size_t(records.size()));
    subgroupAt.reset(size_t(records.size()));
    for (auto *table : {&groupNames, &subgroupNames})
        table->clear();
    for (auto *table : {&firstSubgroup, &lastSubgroup, &subgroupCount, &groupOf, &nextSubgroup,
                        &firstRecord, &lastRecord, &recordCount}) {
        table->clear();
    }
    nextRecord.assign(size_t(records.size()), None);

    for (int r = 0; r < records.size(); ++r) {
        const IndexReference::Record &record = records[r];
        const size_t groupHash = qHash(record.group);
        int g = groupAt.find(groupHash, [&](int number) {
            return *groupNames[size_t(number)] == record.group;
        });
        if (g == None) {
            g = int(groupNames.size());
            groupAt.put(g);
            groupNames.push_back(&record.group);
            firstSubgroup.push_back(None);
            lastSubgroup.push_back(None);
            subgroupCount.push_back(0);
        }
        int s = subgroupAt.find(qHash(record.subgroup, groupHash), [&](int number) {
            return groupOf[size_t(number)] == g
                && *subgroupNames[size_t(number)] == record.subgroup;
        });
        if (s == None) {
            s = int(subgroupNames.size());
            subgroupAt.put(s);
            subgroupNames.push_back(&record.subgroup);
            groupOf.push_back(g);
            nextSubgroup.push_back(None);
            firstRecord.push_back(None);
            lastRecord.push_back(None);
            recordCount.push_back(0);
            (lastSubgroup[g] == None ? firstSubgroup[g] : nextSubgroup[lastSubgroup[g]]) = s;
            lastSubgroup[g] = s;
            ++subgroupCount[g];
        }
        (lastRecord[s] == None ? firstRecord[s] : nextRecord[lastRecord[s]]) = r;
        lastRecord[s] = r;
        ++recordCount[s];
    }

    FUZZ_CHECK(view.topLevelItemCount() == int(groupNames.size()), "one group item per group name");
    for (int g = 0; g < int(groupNames.size()); ++g) {
        const VELKItem *groupItem = itemOf(view.topLevelItem(g));
        checkFolderItem(groupItem, *groupNames[g]);
        FUZZ_CHECK(groupItem->childCount() == subgroupCount[g], "one subgroup item per name");
        int s = firstSubgroup[g];
        for (int i = 0; i < subgroupCount[g]; ++i, s = nextSubgroup[s]) {
            const VELKItem *subgroupItem = itemOf(groupItem->child(i));
            checkFolderItem(subgroupItem, *subgroupNames[s]);
            FUZZ_CHECK(subgroupItem->childCount() == recordCount[s], "one design item per record");
            int r = firstRecord[s];
            for (int d = 0; d < recordCount[s]; ++d, r = nextRecord[r]) {
                const IndexReference::Record &record = records[r];
                const VELKItem *design = itemOf(subgroupItem->child(d));
                FUZZ_CHECK(design->text(0) == QLatin1String(record.design),
                           "design items in file order");
                FUZZ_CHECK(design->childCount() == 0, "design items are leaves at depth 2");
                FUZZ_CHECK(design->getOffset() == record.offset
                               && design->getRecordCount() == record.recordCount,
                           "a design item carries its record's values");
            }
        }
    }
}

// Whether each group's records lie together: no group's records come back after another's.
bool groupsTogether(const QList<IndexReference::Record> &records)
{
    static Numbering passed;
    passed.reset(size_t(records.size()));
    static std::vector<const QByteArray *> names;
    names.clear();
    for (qsizetype r = 0; r < records.size(); ++r) {
        const QByteArray &group = records[r].group;
        if (r > 0 && group == records[r - 1].group)
            continue;
        if (passed.find(qHash(group), [&](int number) { return *names[size_t(number)] == group; })
            != Numbering::None) {
            return false;
        }
        passed.put(int(names.size()));
        names.push_back(&group);
    }
    return true;
}

// The drag data of every group read straight from the file against a drag of every group item.
void checkAllGroups(const QString &path, const VELKView &view,
                    const QList<IndexReference::Record> &records)
{
    QByteArray direct;
    QString problem;
    const CataloguePayload::Read read = CataloguePayload::read(path, direct, problem);
    if (!groupsTogether(records)) {
        FUZZ_CHECK(read == CataloguePayload::Read::NotInOrder,
                   "groups that come back are left to the tree");
        return;
    }
    FUZZ_CHECK(read == CataloguePayload::Read::Written, "groups that lie together are written");
    DragPayload dragged;
    for (int g = 0; g < view.topLevelItemCount(); ++g)
        dragged.writeItem(itemOf(view.topLevelItem(g)), [](const QString &) {});
    FUZZ_CHECK(direct == dragged.toBytes(), "every group's drag data is a drag's");
}

QTemporaryDir *workFolder;
VELKView *view;
QString indexPath;
int indexFile = -1; // open for the whole run; each input is written over it

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    startApplication();
    workFolder = memoryFolder("velk-fuzz-index");
    indexPath = workFolder->filePath(QStringLiteral("designs.idx"));
    indexFile = ::open(QFile::encodeName(indexPath).constData(), O_WRONLY | O_CREAT | O_CLOEXEC,
                       0644);
    FUZZ_CHECK(indexFile >= 0, "the index file can be created");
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

    FUZZ_CHECK(::ftruncate(indexFile, off_t(size)) == 0
                   && ::pwrite(indexFile, data, size, 0) == ssize_t(size),
               "the index file is written");
    view->loadIndex(indexPath);
    checkCatalogue(*view, records);
    checkAllGroups(indexPath, *view, records);
    // A file that cannot be opened empties the catalogue. Emptied here, every input frees
    // what it allocated: libFuzzer runs an input again under the leak checker whenever it
    // allocated more than it freed, and a catalogue that outgrew the one before did that.
    // No name at all cannot be opened either, and costs no look-up of a path: a missing file
    // cost a third of the emptying.
    view->loadIndex(QString());
    FUZZ_CHECK(view->topLevelItemCount() == 0,
               "an index file that cannot be opened empties the catalogue");
    return 0;
}
