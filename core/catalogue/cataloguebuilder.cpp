#include "cataloguebuilder.h"

#include "indexfiling.h"
#include "indexreader.h"
#include "recordname.h"
#include "ssestallguard.h"
#include "storefile.h"

#include <QDataStream>
#include <QFile>
#include <QHash>
#include <QList>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The filing's first block for a group read in order: most groups fit it, and a larger one
// grows the filing once for the rest of the build. A smaller file's filing is sized by the
// file, as the filing of the whole file is: its block is zeroed when it is taken, and a small
// index read over and over (each group's drag data) would otherwise zero 128 KB each time.
constexpr qint64 GroupFilingSize = 64 * 1024;

// The groups handed on, by name, with their subgroups' names in order, so that a group that
// comes back can be told from a new one and what comes back of it joins its subgroups. Every
// look-up hashes a QString and is guarded (SseStallGuard).
class HandedGroups
{
public:
    // The index the group of that name has or, when it is new, is given (the number of groups
    // before it); isNew says which.
    qsizetype indexOf(const QString &name, bool &isNew)
    {
        return SseStallGuard::run([&] {
            const qsizetype before = indexes.size();
            qsizetype &index = indexes[name];
            isNew = indexes.size() != before;
            if (isNew) {
                index = before;
                subgroupNames.emplace_back();
            }
            return index;
        });
    }

    // index's group when it was handed on; otherwise -1.
    qsizetype find(const QString &name) const
    {
        return SseStallGuard::run([&] { return indexes.value(name, -1); });
    }

    qsizetype count() const { return indexes.size(); }

    QList<QString> &subgroupsOf(qsizetype index) { return subgroupNames[size_t(index)]; }

private:
    QHash<QString, qsizetype> indexes;
    std::vector<QList<QString>> subgroupNames;
};

// The numbers of a group's subgroups by name, for what comes back of it to join them.
QHash<QString, int> numbered(const QList<QString> &names)
{
    return SseStallGuard::run([&] {
        QHash<QString, int> numbers;
        numbers.reserve(names.size());
        for (int i = 0; i < names.size(); ++i)
            numbers.insert(names[i], i);
        return numbers;
    });
}

} // namespace

CatalogueBuilder::Sink::~Sink() = default;

void CatalogueBuilder::build(IndexReader &records, Sink &sink)
{
    HandedGroups handed;
    IndexFiling groupFiling(std::min(GroupFilingSize, records.fileSize()));
    bool filingGroup = false;
    QString groupName;        // of the group being filed
    qsizetype groupIndex = 0; // likewise
    auto handOnGroup = [&] {
        if (!filingGroup)
            return;
        sink.addGroup(CatalogueGroup(std::move(groupName), *groupFiling.firstGroup(), nullptr,
                                     &handed.subgroupsOf(groupIndex)));
        groupFiling.clear();
        filingGroup = false;
    };

    IndexRecord record;
    bool outOfOrder = false; // then record holds the first record out of the catalogue's order
    RecordName groupBytes;   // of the group being filed, to compare each record's with
    while (records.next(record)) {
        if (!filingGroup || !groupBytes.holds(record.groupName)) {
            handOnGroup();
            QString name = record.groupName;
            bool isNew = false;
            groupIndex = handed.indexOf(name, isNew);
            if (!isNew) {
                outOfOrder = true;
                break;
            }
            groupName = std::move(name);
            groupBytes.set(record.groupName);
            filingGroup = true;
        }
        groupFiling.add(record);
    }
    handOnGroup();
    if (!outOfOrder)
        return;

    IndexFiling rest(records.fileSize());
    do {
        rest.add(record);
    } while (records.next(record));
    // The groups that came back are handed on in the catalogue's order, so that each is
    // complete when it is handed on and every group before it is too; the new ones follow.
    std::vector<const IndexFiling::Group *> cameBack(handed.count(), nullptr);
    QList<const IndexFiling::Group *> newGroups;
    for (const IndexFiling::Group *filed = rest.firstGroup(); filed; filed = filed->next) {
        const qsizetype index = handed.find(filed->name());
        if (index < 0)
            newGroups.append(filed);
        else
            cameBack[size_t(index)] = filed;
    }
    for (size_t index = 0; index < cameBack.size(); ++index) {
        if (!cameBack[index])
            continue;
        const QHash<QString, int> joined = numbered(handed.subgroupsOf(qsizetype(index)));
        sink.addToGroup(qsizetype(index),
                        CatalogueGroup(cameBack[index]->name(), *cameBack[index], &joined));
    }
    for (const IndexFiling::Group *filed : std::as_const(newGroups))
        sink.addGroup(CatalogueGroup(filed->name(), *filed));
}

bool CatalogueBuilder::buildFrom(const QString &indexPath, Sink &sink, QString &problem)
{
    StoreFile index = StoreFile::open(indexPath);
    problem = index.problem();
    // Unbuffered: the reader takes the file in large pieces of its own, and a buffer of the
    // device's would only copy them once more.
    QFile file;
    if (!index.handTo(file, QIODevice::Unbuffered))
        return false;
    QDataStream stream(&file);
    stream.setByteOrder(QDataStream::LittleEndian);
    IndexReader records(stream);
    build(records, sink);
    return true;
}
