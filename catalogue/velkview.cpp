#include "velkview.h"

#include "dragoutfolders.h"
#include "dragpayload.h"
#include "indexreader.h"
#include "velkitem.h"

#include <QMimeData>
#include <QScrollBar>
#include <QSet>

#include <algorithm>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <cerrno>
#include <csignal>
#include <ctime>

#include <fcntl.h>
#include <pthread.h>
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

// Two passes. The first reads the records and files them by their bytes in local tables, so
// that a store whose group changes at every record converts no name to a QString and
// allocates nothing for it; the previous record's group and subgroup are reused without a
// lookup. The second builds the items in the catalogue's own order, group after group, as if
// the store had been written that way: items built in the order of the file ended up spread
// over the heap and cost more than twice as much in an interleaved store. The catalogue is
// attached to the view in one piece at the end; attaching items to the shown tree one by one
// makes the model announce every row.
void VELKView::loadIndex(QString path)
{
    indexFile.close();
    subgroupItems.clear();
    groupItems.clear();
    clear();

    indexFile.setFileName(path);
    if (!indexFile.open(QIODevice::ReadOnly))
        return;
    indexStream.resetStatus();

    struct Design
    {
        qsizetype nameAt; // in names
        int nameLength;
        qint32 recordCount;
        qint64 offset;
    };
    struct Subgroup
    {
        QLatin1String name; // in names
        std::vector<qsizetype> designs;
    };
    struct Group
    {
        QLatin1String name; // in names
        std::vector<qsizetype> subgroups;
    };
    // names holds the bytes of every name read; it grows in blocks of its own, so that the
    // keys and names pointing into it never move.
    std::deque<std::string> names;
    auto keep = [&names](std::string_view bytes) {
        if (names.empty() || names.back().capacity() - names.back().size() < bytes.size())
            names.emplace_back().reserve(std::max<size_t>(bytes.size(), 16 * 1024));
        std::string &block = names.back();
        const size_t at = block.size();
        block.append(bytes);
        return std::string_view(block.data() + at, bytes.size());
    };
    std::vector<Group> groups;
    std::vector<Subgroup> subgroups;
    std::unordered_map<std::string_view, qsizetype> groupsByName;
    std::unordered_map<std::string_view, qsizetype> subgroupsByKey; // group number, then name
    std::string subgroupKey;
    std::string designNames;
    std::vector<Design> designs;

    IndexReader records(indexStream);
    IndexRecord record;
    qsizetype group = -1, subgroup = -1;
    while (records.next(record)) {
        const std::string_view groupName(record.groupName.data(), size_t(record.groupName.size()));
        const std::string_view subgroupName(record.subgroupName.data(),
                                            size_t(record.subgroupName.size()));
        if (group < 0 || groupName != std::string_view(groups[group].name.data(),
                                                       size_t(groups[group].name.size()))) {
            auto found = groupsByName.find(groupName);
            if (found == groupsByName.end()) {
                const std::string_view kept = keep(groupName);
                groups.push_back({QLatin1String(kept.data(), qsizetype(kept.size())), {}});
                found = groupsByName.emplace(kept, qsizetype(groups.size() - 1)).first;
            }
            group = found->second;
            subgroup = -1;
        }
        if (subgroup < 0 || subgroupName != std::string_view(subgroups[subgroup].name.data(),
                                                             size_t(subgroups[subgroup].name.size()))) {
            subgroupKey.assign(reinterpret_cast<const char *>(&group), sizeof group);
            subgroupKey.append(subgroupName);
            auto found = subgroupsByKey.find(subgroupKey);
            if (found == subgroupsByKey.end()) {
                const std::string_view kept = keep(subgroupKey).substr(sizeof group);
                subgroups.push_back({QLatin1String(kept.data(), qsizetype(kept.size())), {}});
                groups[group].subgroups.push_back(qsizetype(subgroups.size() - 1));
                found = subgroupsByKey.emplace(std::string_view(kept.data() - sizeof group,
                                                                kept.size() + sizeof group),
                                               qsizetype(subgroups.size() - 1)).first;
            }
            subgroup = found->second;
        }
        subgroups[subgroup].designs.push_back(qsizetype(designs.size()));
        designs.push_back({qsizetype(designNames.size()), int(record.designName.size()),
                           record.recordCount, record.offset});
        designNames.append(record.designName.data(), size_t(record.designName.size()));
    }
    indexFile.close();

    QList<QTreeWidgetItem *> groupList;
    groupList.reserve(qsizetype(groups.size()));
    groupItems.reserve(qsizetype(groups.size()));
    subgroupItems.reserve(qsizetype(groups.size()));
    for (const Group &groupRead : groups) {
        auto *groupItem = new VELKItem;
        const QString groupName = groupRead.name;
        groupItem->setText(0, groupName);
        groupItems.insert(groupName, groupItem);
        QHash<QString, VELKItem *> &subgroupsOfGroup = subgroupItems[groupName];
        for (qsizetype s : groupRead.subgroups) {
            auto *subgroupItem = new VELKItem;
            const QString subgroupName = subgroups[s].name;
            subgroupItem->setText(0, subgroupName);
            subgroupsOfGroup.insert(subgroupName, subgroupItem);
            for (qsizetype d : subgroups[s].designs) {
                const Design &designRead = designs[d];
                auto *design = new VELKItem;
                design->setText(0, QLatin1String(designNames.data() + designRead.nameAt,
                                                 designRead.nameLength));
                design->offset = designRead.offset;
                design->recordCount = designRead.recordCount;
                subgroupItem->addChild(design);
            }
            groupItem->addChild(subgroupItem);
        }
        groupList.append(groupItem);
    }
    addTopLevelItems(groupList);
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
