#include "velkview.h"

#include "dragoutfolders.h"
#include "dragpayload.h"
#include "indexreader.h"
#include "storelayout.h"
#include "velkitem.h"

#include <QMimeData>
#include <QScrollBar>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The trace line for each subgroup of a dragged group, on standard output. Other programs may
// read it, but it must never stop the drag: standard output may be a pipe whose reader has
// gone or one that nobody reads. So the line is written in one attempt that does not wait
// (standard output is made non-blocking for that write only) and is dropped, or cut where the
// pipe is full, when it cannot be written; and a closed pipe gives EPIPE, not the SIGPIPE
// that would end the tool: the signal is blocked on this thread for the write, and one that
// the write raised is taken back before it is unblocked. The line is written to the file
// descriptor itself, past stdio's buffer, which would only hold it for a later write that
// blocks.
void traceSubgroup(const QString &name)
{
    const QByteArray line = QByteArrayLiteral("non child ") + name.toLatin1() + '\n';
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t oldMask;
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &oldMask);
    sigset_t pending;
    sigpending(&pending);
    const bool pipeSignalWasPending = sigismember(&pending, SIGPIPE);

    const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
    const bool madeNonBlocking = flags >= 0 && !(flags & O_NONBLOCK)
        && ::fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK) == 0;
    bool brokenPipe = false;
    for (qsizetype written = 0; flags >= 0 && written < line.size();) {
        const ssize_t n = ::write(STDOUT_FILENO, line.constData() + written,
                                  size_t(line.size() - written));
        if (n > 0) {
            written += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            brokenPipe = n < 0 && errno == EPIPE;
            break;
        }
    }
    if (madeNonBlocking)
        ::fcntl(STDOUT_FILENO, F_SETFL, flags);

    if (brokenPipe && !pipeSignalWasPending) {
        const timespec noWait{0, 0};
        while (sigtimedwait(&pipeSignal, nullptr, &noWait) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
}

// An item's names from its group down.
QStringList pathOf(const QTreeWidgetItem *item)
{
    QStringList path;
    for (; item; item = item->parent())
        path.prepend(item->text(0));
    return path;
}

} // namespace

VELKView::VELKView(QWidget *parent)
    : QTreeWidget(parent)
{
    indexStream.setDevice(&indexFile);
    indexStream.setByteOrder(QDataStream::LittleEndian);
    setColumnCount(1);
    setHeaderLabels({QStringLiteral("Designs")});
    setDragEnabled(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

VELKView::~VELKView() = default;

namespace {

// The bytes of the filed designs. A large buffer is mapped apart from the heap, with
// transparent huge pages asked for: out of a file in random order the designs are copied into
// the catalogue's order, and with pages of 4 KB nearly every copy missed the TLB as well as the
// cache. A small one comes from the heap.
class DesignBuffer
{
public:
    explicit DesignBuffer(size_t size)
        : length(size)
    {
        if (size >= MappedFrom) {
            void *mapping = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (mapping != MAP_FAILED) {
                ::madvise(mapping, size, MADV_HUGEPAGE);
                bytes = static_cast<char *>(mapping);
                mapped = true;
                return;
            }
        }
        bytes = new char[size];
    }
    ~DesignBuffer()
    {
        if (mapped)
            ::munmap(bytes, length);
        else
            delete[] bytes;
    }
    DesignBuffer(const DesignBuffer &) = delete;
    DesignBuffer &operator=(const DesignBuffer &) = delete;

    char *data() const { return bytes; }
    size_t size() const { return length; }

    // At least size bytes, of which the first used are kept.
    void grow(size_t size, size_t used)
    {
        DesignBuffer larger(size);
        std::memcpy(larger.bytes, bytes, used);
        swap(larger);
    }

    void swap(DesignBuffer &other)
    {
        std::swap(bytes, other.bytes);
        std::swap(length, other.length);
        std::swap(mapped, other.mapped);
    }

private:
    static constexpr size_t MappedFrom = 2 * 1024 * 1024;

    char *bytes = nullptr;
    size_t length = 0;
    bool mapped = false;
};

// The records of an index, filed by group and subgroup in one pass over the file, so that the
// catalogue's items can then be built in the catalogue's own order. Names are kept as bytes:
// no QString is made and nothing is allocated per record, and a record in the previous
// record's subgroup is filed without a lookup.
class IndexFiling
{
public:
    static constexpr quint32 None = ~quint32(0);
    // Any seed but 0 lets Qt hash with the processor's AES instructions where it has them.
    static constexpr size_t HashSeed = 0x9e3779b9;

    struct Group
    {
        qsizetype nameAt = 0; // in keys
        int nameLength = 0;
        int subgroupCount = 0;
    };
    struct Subgroup
    {
        qsizetype keyAt = 0; // in keys: group length, group, subgroup length, subgroup
        int keyLength = 0;
        quint32 group = 0;
        qsizetype designCount = 0;
        size_t designBytes = 0; // that its designs take in designs
    };

    // Each design as kept in designs, back to back: offset, record count, subgroup, name length
    // and the name.
    static constexpr qsizetype DesignHeaderSize = 8 + 4 + 4 + 1;
    // Three empty name fields and the record's tail.
    static constexpr qint64 MinimumRecordSize =
        3 * StoreLayout::NameFieldHeaderSize + StoreLayout::IndexRecordTailSize;

    // A design keeps fewer bytes than its record takes in the file, so a buffer of the file's
    // size (up to 256 MB) is not outgrown; it is left uninitialised and its pages are only
    // touched as it fills.
    //
    // The tables of groups and subgroups, and their names, are reserved for as many as the file
    // could hold in the same way: a reservation that large is mapped apart from the heap and
    // handed back whole when the load is done, where tables grown step by step leave their
    // earlier copies behind in the heap's resident pages.
    explicit IndexFiling(qint64 indexSize)
        : designs(size_t(std::clamp<qint64>(indexSize, 64, 256 * 1024 * 1024)))
    {
        const qint64 mostRecords = std::min<qint64>(indexSize / MinimumRecordSize, 16 * 1024 * 1024);
        groups.reserve(size_t(mostRecords));
        subgroups.reserve(size_t(mostRecords));
        keys.reserve(qsizetype(std::min<qint64>(indexSize, 256 * 1024 * 1024)));
    }

    void add(const IndexRecord &record)
    {
        if (current == None || !inSubgroup(subgroups[current], record)) {
            key.clear();
            key.push_back(char(record.groupName.size()));
            key.append(record.groupName.data(), size_t(record.groupName.size()));
            key.push_back(char(record.subgroupName.size()));
            key.append(record.subgroupName.data(), size_t(record.subgroupName.size()));
            current = subgroupOf(key);
        }
        const quint8 nameLength = quint8(record.designName.size());
        const size_t size = size_t(DesignHeaderSize) + nameLength;
        ++subgroups[current].designCount;
        subgroups[current].designBytes += size;
        if (designs.size() - used < size)
            designs.grow(std::max(designs.size() * 2, used + size), used);
        char *design = designs.data() + used;
        std::memcpy(design, &record.offset, 8);
        std::memcpy(design + 8, &record.recordCount, 4);
        std::memcpy(design + 12, &current, 4);
        design[16] = char(nameLength);
        std::memcpy(design + DesignHeaderSize, record.designName.data(), nameLength);
        used += size;
    }

    // Puts the subgroups and the designs in the catalogue's order, unless the file had them in
    // that order already (no subgroup and no group came back after another one): subgroups
    // are numbered by first occurrence, so a file in order numbers them in the catalogue's
    // order too. The subgroups are counted out group by group from their numbers, in one
    // pass over them. Each design is then copied once, straight to where its subgroup's
    // designs go: reading them in that order out of the file's order instead missed the cache
    // at every design, and stalled on it, where these writes do not wait.
    void sortIntoCatalogueOrder()
    {
        if (inCatalogueOrder)
            return;
        std::vector<quint32> nextOfGroup(groups.size());
        quint32 next = 0;
        for (size_t g = 0; g < groups.size(); ++g) {
            nextOfGroup[g] = next;
            next += quint32(groups[g].subgroupCount);
        }
        order.resize(subgroups.size());
        for (quint32 s = 0; s < quint32(subgroups.size()); ++s)
            order[nextOfGroup[subgroups[s].group]++] = s;

        size_t nextByte = 0;
        for (quint32 s : order) {
            const size_t bytes = subgroups[s].designBytes;
            subgroups[s].designBytes = nextByte; // from here on: where its next design goes
            nextByte += bytes;
        }
        DesignBuffer sorted(std::max<size_t>(used, 64));
        for (size_t at = 0; at < used;) {
            const char *design = designs.data() + at;
            const size_t size = size_t(DesignHeaderSize) + quint8(design[16]);
            quint32 s;
            std::memcpy(&s, design + 12, 4);
            std::memcpy(sorted.data() + subgroups[s].designBytes, design, size);
            subgroups[s].designBytes += size;
            at += size;
        }
        designs.swap(sorted);
    }

    // The subgroup at position at of the catalogue's order.
    const Subgroup &subgroupAt(size_t at) const
    {
        return subgroups[order.empty() ? at : order[at]];
    }

    QLatin1String groupName(const Group &group) const
    {
        return QLatin1String(keys.constData() + group.nameAt, group.nameLength);
    }
    QLatin1String subgroupName(const Subgroup &subgroup) const
    {
        const char *key = keys.constData() + subgroup.keyAt;
        const int groupLength = quint8(key[0]);
        return QLatin1String(key + 2 + groupLength, quint8(key[1 + groupLength]));
    }

    const char *designData() const { return designs.data(); }

    std::vector<Group> groups;
    std::vector<Subgroup> subgroups;
    std::vector<quint32> order; // of the subgroups, when they are out of the catalogue's order

private:
    // An open-addressing table of numbers into groups or subgroups. Each cell holds the low 32
    // bits of its entry's hash beside the number plus one (0: a free cell), so that a probe
    // and a rehash look at the names of none but the entries whose hash matches.
    struct Table
    {
        // Small to begin with: most catalogues have few groups, and a table that grows early
        // has its growth exercised by small indexes too.
        std::vector<quint64> cells = std::vector<quint64>(16, 0);
        size_t used = 0;
        size_t freeAt = 0; // the free cell at which the last find that failed stopped

        template<typename Matches>
        quint32 find(quint32 tag, Matches matches)
        {
            const size_t mask = cells.size() - 1;
            for (size_t at = tag & mask;; at = (at + 1) & mask) {
                const quint64 cell = cells[at];
                if (cell == 0) {
                    freeAt = at;
                    return None;
                }
                if (quint32(cell >> 32) == tag && matches(quint32(cell) - 1))
                    return quint32(cell) - 1;
            }
        }

        // Adds entry where the last find, which failed, stopped.
        void add(quint32 tag, quint32 entry)
        {
            cells[freeAt] = quint64(tag) << 32 | (quint64(entry) + 1);
            if (++used * 2 > cells.size())
                grow();
        }

        void grow()
        {
            std::vector<quint64> old(cells.size() * 2, 0);
            old.swap(cells);
            const size_t mask = cells.size() - 1;
            for (quint64 cell : old) {
                if (cell == 0)
                    continue;
                size_t at = quint32(cell >> 32) & mask;
                while (cells[at] != 0)
                    at = (at + 1) & mask;
                cells[at] = cell;
            }
        }
    };

    // Whether the record is in subgroup, compared name by name without building its key.
    bool inSubgroup(const Subgroup &subgroup, const IndexRecord &record) const
    {
        const char *key = keys.constData() + subgroup.keyAt;
        const int groupLength = quint8(key[0]);
        return groupLength == record.groupName.size()
            && quint8(key[1 + groupLength]) == record.subgroupName.size()
            && std::memcmp(key + 1, record.groupName.data(), size_t(groupLength)) == 0
            && std::memcmp(key + 2 + groupLength, record.subgroupName.data(),
                           size_t(record.subgroupName.size())) == 0;
    }

    std::string_view bytesOf(const Group &group) const
    {
        return std::string_view(keys.constData() + group.nameAt, size_t(group.nameLength));
    }

    bool sameKey(const Subgroup &subgroup, std::string_view candidate) const
    {
        return std::string_view(keys.constData() + subgroup.keyAt, size_t(subgroup.keyLength))
            == candidate;
    }

    quint32 subgroupOf(std::string_view candidate)
    {
        const quint32 tag = quint32(qHashBits(candidate.data(), candidate.size(), HashSeed));
        const quint32 found = subgroupTable.find(
            tag, [&](quint32 s) { return sameKey(subgroups[s], candidate); });
        if (found != None) {
            inCatalogueOrder = false; // a subgroup came back after another one
            return found;
        }
        const quint32 s = quint32(subgroups.size());
        subgroupTable.add(tag, s);
        Subgroup &subgroup = subgroups.emplace_back();
        subgroup.keyAt = keys.size();
        subgroup.keyLength = int(candidate.size());
        keys.append(candidate.data(), qsizetype(candidate.size()));

        // A new subgroup is mostly one of the previous record's group.
        const std::string_view groupName = candidate.substr(1, quint8(candidate[0]));
        const quint32 g = current != None && groupName == bytesOf(groups[subgroups[current].group])
            ? subgroups[current].group
            : groupOf(subgroup.keyAt + 1, int(groupName.size()));
        subgroup.group = g;
        ++groups[g].subgroupCount;
        return s;
    }

    // The group of the name at nameAt in keys; a new one is numbered after the others.
    quint32 groupOf(qsizetype nameAt, int nameLength)
    {
        const std::string_view name(keys.constData() + nameAt, size_t(nameLength));
        const quint32 tag = quint32(qHashBits(name.data(), name.size(), HashSeed));
        const quint32 found =
            groupTable.find(tag, [&](quint32 g) { return bytesOf(groups[g]) == name; });
        if (found != None) {
            if (current != None && subgroups[current].group != found)
                inCatalogueOrder = false; // a group came back after another one
            return found;
        }
        const quint32 g = quint32(groups.size());
        groupTable.add(tag, g);
        groups.push_back({nameAt, nameLength, 0});
        return g;
    }

    DesignBuffer designs;
    size_t used = 0;
    QByteArray keys;
    std::string key;
    Table groupTable;
    Table subgroupTable;
    quint32 current = None;
    bool inCatalogueOrder = true;
};

} // namespace

// The records are first filed by group and subgroup (IndexFiling), then the items are built in
// the catalogue's own order, group after group, as if the store had been written that way:
// items built in the order of an interleaved file end up spread over the heap, and every later
// walk of the tree (attaching it, showing it) pays for that. A subgroup is attached to its
// group before its designs are added, so that adding a design walks no more than the design.
// Each group is attached to the view whole, as soon as it is built: attaching walks the group's
// items twice (to hand them the view, to apply hidden rows), which costs little while they are
// still in the cache; the whole catalogue attached at the end was walked cold and cost three
// times as much. Attaching items one by one to the shown tree would make the model announce
// every row; a group is announced once.
void VELKView::loadIndex(QString path)
{
    indexFile.close();
    subgroupItems.clear();
    groupItems.clear();
    clear();

    indexFile.setFileName(path);
    // Unbuffered: the reader takes the file in large pieces of its own, and a buffer of the
    // device's would only copy them once more.
    if (!indexFile.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return;
    indexStream.resetStatus();

    IndexFiling filing(indexFile.size());
    {
        IndexReader records(indexStream);
        IndexRecord record;
        while (records.next(record))
            filing.add(record);
    }
    indexFile.close();
    filing.sortIntoCatalogueOrder();

    groupItems.reserve(qsizetype(filing.groups.size()));
    subgroupItems.reserve(qsizetype(filing.groups.size()));
    const char *designs = filing.designData();
    qsizetype designAt = 0;
    size_t nextSubgroup = 0; // in the catalogue's order
    for (const IndexFiling::Group &group : filing.groups) {
        auto *groupItem = new VELKItem;
        const QString groupName = filing.groupName(group);
        groupItem->setText(0, groupName);
        groupItems.insert(groupName, groupItem);
        QHash<QString, VELKItem *> &subgroupsOfGroup = *subgroupItems.insert(groupName, {});
        subgroupsOfGroup.reserve(group.subgroupCount);
        for (int i = 0; i < group.subgroupCount; ++i, ++nextSubgroup) {
            const IndexFiling::Subgroup &subgroup = filing.subgroupAt(nextSubgroup);
            auto *subgroupItem = new VELKItem;
            const QString subgroupName = filing.subgroupName(subgroup);
            subgroupItem->setText(0, subgroupName);
            subgroupsOfGroup.insert(subgroupName, subgroupItem);
            groupItem->addChild(subgroupItem);
            for (qsizetype d = 0; d < subgroup.designCount; ++d) {
                const char *kept = designs + designAt;
                const int nameLength = quint8(kept[16]);
                auto *design = new VELKItem;
                design->setText(0, QLatin1String(kept + IndexFiling::DesignHeaderSize, nameLength));
                std::memcpy(&design->offset, kept, 8);
                std::memcpy(&design->recordCount, kept + 8, 4);
                subgroupItem->addChild(design);
                designAt += IndexFiling::DesignHeaderSize + nameLength;
            }
        }
        addTopLevelItem(groupItem);
    }
}

void VELKView::loadStore(const DesignStore &store)
{
    // Taken before the read: should the store change while it is read, the snapshot is older
    // than the files and no export trusts it.
    snapshot = StoreSnapshot::of(store);
    storeFolder = store.folder();
    loadIndex(store.indexPath());
    emit catalogueLoaded();
}

// The state is kept by names: the items are all new after the load.
void VELKView::reloadStore()
{
    if (snapshot.isNull())
        return;
    QSet<QStringList> expanded;
    for (int g = 0; g < topLevelItemCount(); ++g) {
        const QTreeWidgetItem *group = topLevelItem(g);
        if (group->isExpanded())
            expanded.insert(pathOf(group));
        for (int s = 0; s < group->childCount(); ++s) {
            if (group->child(s)->isExpanded())
                expanded.insert(pathOf(group->child(s)));
        }
    }
    QSet<QStringList> selected;
    for (const QTreeWidgetItem *item : selectedItems())
        selected.insert(pathOf(item));
    const QStringList current = pathOf(currentItem());
    const int scrolledTo = verticalScrollBar()->value();

    loadStore(DesignStore(storeFolder));

    auto find = [this](const QStringList &path) -> QList<QTreeWidgetItem *> {
        if (path.isEmpty())
            return {};
        VELKItem *group = groupItems.value(path[0]);
        if (!group || path.size() == 1)
            return group ? QList<QTreeWidgetItem *>{group} : QList<QTreeWidgetItem *>{};
        VELKItem *subgroup = subgroupItems.value(path[0]).value(path[1]);
        if (!subgroup || path.size() == 2)
            return subgroup ? QList<QTreeWidgetItem *>{subgroup} : QList<QTreeWidgetItem *>{};
        QList<QTreeWidgetItem *> designs; // names may repeat in a subgroup
        for (int d = 0; d < subgroup->childCount(); ++d) {
            if (subgroup->child(d)->text(0) == path[2])
                designs.append(subgroup->child(d));
        }
        return designs;
    };
    for (const QStringList &path : std::as_const(expanded)) {
        for (QTreeWidgetItem *item : find(path))
            item->setExpanded(true);
    }
    if (const QList<QTreeWidgetItem *> found = find(current); !found.isEmpty())
        setCurrentItem(found.first(), 0, QItemSelectionModel::NoUpdate);
    for (const QStringList &path : std::as_const(selected)) {
        for (QTreeWidgetItem *item : find(path))
            item->setSelected(true);
    }
    verticalScrollBar()->setValue(scrolledTo);
}

StoreSnapshot VELKView::loadedStore() const
{
    return snapshot;
}

// The dragged items in the order Qt hands them over, each as DragPayload::writeItem writes it,
// with a trace line for each subgroup of a dragged group.
QMimeData *VELKView::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    DragPayload payload;
    for (const QTreeWidgetItem *item : items)
        payload.writeItem(static_cast<const VELKItem *>(item), traceSubgroup);
    QMimeData *data = payload.toMimeData();
    if (!dragOutExporter || !data->hasFormat(DragPayload::mimeType))
        return data;
    const QByteArray bytes = data->data(DragPayload::mimeType);
    delete data;
    return new ExportMimeData(bytes, *dragOutFolders, dragOutExporter);
}

void VELKView::setDragOutExporter(ExportMimeData::Exporter exporter)
{
    dragOutExporter = std::move(exporter);
    if (!dragOutFolders)
        dragOutFolders = std::make_unique<DragOutFolders>();
}

// A move would let the view remove the dragged items, and a file manager that is offered a
// move of files in the same file system moves them out of the folders they are made in. The
// drag object stays Qt's: on X11 it lives until the target's answer after the drop.
void VELKView::startDrag(Qt::DropActions)
{
    QTreeWidget::startDrag(Qt::CopyAction);
}
