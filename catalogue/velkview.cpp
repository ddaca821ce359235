#include "velkview.h"

#include "dragoutfolders.h"
#include "dragpayload.h"
#include "dragstore.h"
#include "hashlookup.h"
#include "indexfiling.h"
#include "indexreader.h"
#include "namebytes.h"
#include "storefile.h"
#include "velkitem.h"

#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSet>

#include <cerrno>
#include <csignal>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

// How many items the catalogue's load builds before it attaches the groups built so far to the
// view, together: few enough to be still in the cache (at 10,000 designs an item takes about
// 450 bytes with its text).
constexpr qsizetype AttachedTogether = 2048;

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

// The items are built in the catalogue's own order, group after group, as if the store had been
// written that way: items built in the order of an interleaved file end up spread over the heap,
// and every later walk of the tree (attaching it, showing it) pays for that. A subgroup is
// attached to its group before its designs are added, so that adding a design walks no more than
// the design. Groups are attached to the view whole, a few at a time as soon as they are built
// (AttachedTogether): attaching walks the items twice (to hand them the view, to apply hidden
// rows), which costs little while they are still in the cache; the whole catalogue attached at
// the end was walked cold and cost three times as much. Attaching items one by one to the shown
// tree would make the model announce every row; the groups attached together are announced once.
//
// While the file is in the catalogue's order (each group's records together), its records become
// items as they are read: a record in the previous record's subgroup joins it, any other starts a
// subgroup of the previous record's group or a new group. A subgroup that comes back later in its
// group is only found when the group is complete and its subgroups go into subgroupItems, sized
// once for all of them: its designs join the subgroup's first item then. A group that comes back
// after another one ends that: the rest of the file is filed by group and subgroup first
// (IndexFiling) and then added to the items. The groups not yet in the view are completed first,
// in their order, each attached as soon as it is complete; a group already in the view gets its
// new subgroups, and a subgroup its new designs, with one call each, so that each is announced
// once; the new groups follow. Out of the filing the subgroups lie apart in memory, so the
// subgroups ahead and their first designs are fetched into the cache while the current one is
// built.
void VELKView::loadIndex(QString path)
{
    showEmpty(QString());
    StoreFile index = StoreFile::open(path);
    // Unbuffered: the reader takes the file in large pieces of its own, and a buffer of the
    // device's would only copy them once more.
    if (!index.isOpen()
        || !indexFile.open(index.release(), QIODevice::ReadOnly | QIODevice::Unbuffered,
                           QFileDevice::AutoCloseHandle)) {
        showEmpty(index.problem());
        return;
    }
    indexStream.resetStatus();

    auto newItem = [](const QString &name) {
        auto *item = new VELKItem;
        item->setText(0, name);
        return item;
    };
    auto newDesign = [](QLatin1String name, qint64 offset, qint32 recordCount) {
        auto *design = new VELKItem;
        design->setText(0, name);
        design->offset = offset;
        design->recordCount = recordCount;
        return design;
    };

    // Groups built whole but not yet in the view, in order, and the number of their items.
    QList<QTreeWidgetItem *> unattached;
    qsizetype unattachedItems = 0;
    auto attach = [&] {
        insertTopLevelItems(topLevelItemCount(), unattached);
        unattached.clear();
        unattachedItems = 0;
    };

    IndexReader records(indexStream);
    IndexRecord record;
    bool outOfOrder = false; // then record holds the first record out of the catalogue's order
    {
        VELKItem *group = nullptr; // being built, not yet in the view
        QString groupName;
        QList<QString> subgroupNames; // of the group, in order, beside its children
        VELKItem *subgroup = nullptr;
        qsizetype designsOfGroup = 0;
        // The previous record's names as the file has them, to compare the next record's with.
        NameBytes groupBytes, subgroupBytes;
        auto finishGroup = [&] {
            if (!group)
                return;
            QHash<QString, VELKItem *> *subgroupsOfGroup = nullptr;
            const QList<qsizetype> returned = HashLookup::run([&] {
                subgroupsOfGroup = &*subgroupItems.emplace(groupName, QHash<QString, VELKItem *>());
                subgroupsOfGroup->reserve(subgroupNames.size());
                QList<qsizetype> returned; // subgroups whose names came before in the group
                for (qsizetype i = 0; i < subgroupNames.size(); ++i) {
                    VELKItem *&kept = (*subgroupsOfGroup)[subgroupNames[i]];
                    if (kept)
                        returned.append(i);
                    else
                        kept = static_cast<VELKItem *>(group->child(int(i)));
                }
                return returned;
            });
            for (qsizetype i : returned) {
                subgroupsOfGroup->value(subgroupNames[i])
                    ->addChildren(group->child(int(i))->takeChildren());
            }
            if (!returned.isEmpty()) {
                // The children that came back are taken out all at once: one by one, a group
                // whose subgroups take turns would cost the square of their number.
                QList<QTreeWidgetItem *> kept;
                const QList<QTreeWidgetItem *> children = group->takeChildren();
                for (qsizetype i = 0; i < children.size(); ++i) {
                    if (subgroupsOfGroup->value(subgroupNames[i]) == children[i])
                        kept.append(children[i]);
                    else
                        delete children[i];
                }
                group->addChildren(kept);
            }
            unattached.append(group);
            unattachedItems += 1 + group->childCount() + designsOfGroup;
            if (unattachedItems >= AttachedTogether)
                attach();
        };
        while (records.next(record)) {
            const bool sameGroup = group && groupBytes.holds(record.groupName);
            if (!sameGroup) {
                finishGroup();
                group = nullptr;
                subgroupNames.clear();
                designsOfGroup = 0;
                QString name = record.groupName;
                VELKItem **kept = HashLookup::run([&] { return &groupItems[name]; });
                if (*kept) {
                    outOfOrder = true;
                    break;
                }
                group = *kept = newItem(name);
                groupName = std::move(name);
                groupBytes.set(record.groupName);
            }
            if (!sameGroup || !subgroupBytes.holds(record.subgroupName)) {
                subgroupBytes.set(record.subgroupName);
                QString name = record.subgroupName;
                subgroup = newItem(name);
                subgroupNames.append(std::move(name));
                group->addChild(subgroup);
            }
            subgroup->addChild(newDesign(record.designName, record.offset, record.recordCount));
            ++designsOfGroup;
        }
        finishGroup();
    }
    if (!outOfOrder) {
        indexFile.close();
        attach();
        return;
    }

    IndexFiling filing(indexFile.size());
    do {
        filing.add(record);
    } while (records.next(record));
    indexFile.close();

    // Adds the filed records of a group to its item, a subgroup's new designs and a group's new
    // subgroups each with one call while the item is in the view.
    auto addFiled = [&](const IndexFiling::Group &filed, VELKItem *groupItem,
                        const QString &groupName) {
        QHash<QString, VELKItem *> &subgroupsOfGroup = *HashLookup::run([&] {
            QHash<QString, VELKItem *> *subgroups = &subgroupItems[groupName];
            subgroups->reserve(subgroups->size() + filed.subgroupCount);
            return subgroups;
        });
        const bool inView = groupItem->treeWidget();
        QList<QTreeWidgetItem *> newSubgroups; // of a group in the view
        // The subgroup after next is fetched, and the next one's first designs: the next
        // subgroup was fetched one subgroup before, so reading where its designs lie does not
        // wait for it.
        if (filed.firstSubgroup)
            __builtin_prefetch(filed.firstSubgroup->next);
        for (const IndexFiling::Subgroup *subgroup = filed.firstSubgroup; subgroup;
             subgroup = subgroup->next) {
            if (const IndexFiling::Subgroup *next = subgroup->next) {
                __builtin_prefetch(next->next);
                __builtin_prefetch(next->firstBlock);
            }
            QString subgroupName = subgroup->name();
            VELKItem *&subgroupItem =
                *HashLookup::run([&] { return &subgroupsOfGroup[subgroupName]; });
            if (subgroupItem) {
                QList<QTreeWidgetItem *> designs;
                IndexFiling::forEachDesign(*subgroup, [&](const IndexFiling::Design &design) {
                    designs.append(newDesign(design.name, design.offset, design.recordCount));
                });
                subgroupItem->addChildren(designs);
                continue;
            }
            subgroupItem = newItem(subgroupName);
            if (inView)
                newSubgroups.append(subgroupItem);
            else
                groupItem->addChild(subgroupItem);
            VELKItem *const parent = subgroupItem;
            IndexFiling::forEachDesign(*subgroup, [&](const IndexFiling::Design &design) {
                parent->addChild(newDesign(design.name, design.offset, design.recordCount));
            });
        }
        if (inView)
            groupItem->addChildren(newSubgroups);
    };

    QHash<const QTreeWidgetItem *, const IndexFiling::Group *> filedOfUnattached;
    for (const IndexFiling::Group *filed = filing.firstGroup(); filed; filed = filed->next) {
        const QString groupName = filed->name();
        VELKItem *groupItem = HashLookup::run([&] { return groupItems.value(groupName); });
        if (groupItem && !groupItem->treeWidget())
            filedOfUnattached.insert(groupItem, filed);
    }
    for (QTreeWidgetItem *group : std::exchange(unattached, {})) {
        if (const IndexFiling::Group *filed = filedOfUnattached.value(group))
            addFiled(*filed, static_cast<VELKItem *>(group), filed->name());
        addTopLevelItem(group);
    }
    for (const IndexFiling::Group *filed = filing.firstGroup(); filed; filed = filed->next) {
        const QString groupName = filed->name();
        VELKItem **kept = HashLookup::run([&] { return &groupItems[groupName]; });
        if (!*kept) {
            *kept = newItem(groupName);
            addFiled(*filed, *kept, groupName);
            addTopLevelItem(*kept);
        } else if (!filedOfUnattached.contains(*kept)) {
            addFiled(*filed, *kept, groupName);
        }
    }
}

void VELKView::loadStore(const DesignStore &store)
{
    // Taken before the read: should the store change while it is read, the snapshot is older
    // than the files and no export trusts it.
    snapshot = StoreSnapshot::of(store);
    storeFolder = store.folder();
    // A data file that is there but is no file leaves nothing that could be exported: the
    // catalogue says so rather than show designs that no export could write.
    if (const StoreFile data = StoreFile::open(store.dataPath());
        data.status() == StoreFile::Status::NotRegular) {
        showEmpty(data.problem());
    } else {
        loadIndex(store.indexPath());
    }
    emit catalogueLoaded();
}

QString VELKView::problem() const
{
    return loadProblem;
}

void VELKView::showEmpty(const QString &problem)
{
    indexFile.close();
    subgroupItems.clear();
    groupItems.clear();
    clear();
    loadProblem = problem;
    viewport()->update();
}

// The problem is drawn where the items would be, for as long as there are none.
void VELKView::paintEvent(QPaintEvent *event)
{
    QTreeWidget::paintEvent(event);
    if (loadProblem.isEmpty() || topLevelItemCount() > 0)
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(viewport()->rect().adjusted(8, 8, -8, -8),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, loadProblem);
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
// with a trace line for each subgroup of a dragged group. A payload travels with the store it
// was read from (DragStore), so that a drop anywhere reads it from there.
QMimeData *VELKView::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    DragPayload payload;
    for (const QTreeWidgetItem *item : items)
        payload.writeItem(static_cast<const VELKItem *>(item), traceSubgroup);
    if (dragOutExporter && !payload.toBytes().isEmpty())
        return new ExportMimeData(payload.toBytes(), snapshot, *dragOutFolders, dragOutExporter);
    QMimeData *data = payload.toMimeData();
    if (data->hasFormat(DragPayload::mimeType) && !snapshot.isNull())
        data->setData(DragStore::mimeType, snapshot.toBytes());
    return data;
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
