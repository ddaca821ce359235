#include "dirview.h"

#include "dirmodel.h"
#include "dragpayload.h"
#include "existingfilesquestion.h"
#include "exportnotice.h"
#include "exportrunner.h"
#include "folderactions.h"
#include "lastexportfolder.h"

#include <QDir>
#include <QDragMoveEvent>
#include <QFileInfo>
#include <QItemSelection>
#include <QMimeData>
#include <QPainter>

DirView::DirView(QWidget *parent)
    : QTreeView(parent)
    , openedAt(LastExportFolder::path().isEmpty() ? QDir::homePath() : LastExportFolder::path())
{
    setAcceptDrops(true);
    setAutoExpandDelay(AutoExpandMs);
    unfoldTimer.setSingleShot(true);
    connect(&unfoldTimer, &QTimer::timeout, this, &DirView::unfoldHovered);
    model = new DirModel(this);
    setModel(model);
    model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    underDrag = new RowAnchor(this);
    new FolderActions(this, model);

    // The tree opens at the folder exported to last (LastExportFolder), else at the user's home
    // folder: current, unfolded and in view, under the root of the file system. The model reads folders on a thread of its own, one request after
    // the other, so each folder from the root down to home is asked for here, in that order;
    // the rows read above home push it down, so showHome brings it back into view as each of
    // them comes in. Home comes in last, and from then on the tree is the user's.
    const QModelIndex home = model->index(openedAt);
    if (home.isValid()) {
        QModelIndexList chain;
        for (QModelIndex folder = home; folder.isValid(); folder = folder.parent())
            chain.prepend(folder);
        for (const QModelIndex &folder : std::as_const(chain)) {
            if (model->canFetchMore(folder))
                model->fetchMore(folder);
        }
        setCurrentIndex(home);
        expand(home);
        scrollTo(home, PositionAtCenter);
        connect(model, &QFileSystemModel::directoryLoaded, this, &DirView::showHome);
    }
}

DirView::~DirView() = default;

void DirView::setStore(const StoreSnapshot &store)
{
    model->setStore(store);
}

void DirView::setExportRunner(ExportRunner *runner)
{
    model->setRunner(runner);
    if (runner)
        connect(runner, &ExportRunner::exportEnded, this, &DirView::showExport);
}

// The dragging state is what lets the item view scroll at its edges. The view leaves that
// state whenever the model removes rows, anywhere, so whether a catalogue drag is over the
// tree is kept apart from it.
void DirView::dragEnterEvent(QDragEnterEvent *event)
{
    const bool payload = event->mimeData()->formats().contains(DragPayload::mimeType);
    event->setAccepted(payload);
    catalogueDragOver = payload;
    if (payload)
        setState(DraggingState);
}

// The item view's move handling scrolls at the edges; whether the drag is taken is decided
// here. QTreeView's own move handling is left out: its wait for the pointer to rest toggles the
// row under it, folding an unfolded folder the hand rests on, so that the rows below move from
// under the pointer; and a hand seldom rests. The wait here starts when the pointer comes onto
// a row, and only unfolds.
void DirView::dragMoveEvent(QDragMoveEvent *event)
{
    QAbstractItemView::dragMoveEvent(event); // NOLINT(bugprone-parent-virtual-call)
    const QModelIndex folder = dropFolderAt(event);
    event->setAccepted(folder.isValid());
    setDropTarget(folder);
    hover(indexAt(event->position().toPoint()));
}

void DirView::dragLeaveEvent(QDragLeaveEvent *event)
{
    catalogueDragOver = false;
    setDropTarget({});
    hover({});
    QTreeView::dragLeaveEvent(event);
}

void DirView::dropEvent(QDropEvent *event)
{
    const QModelIndex folder = dropFolderAt(event);
    catalogueDragOver = false;
    setDropTarget({});
    hover({});
    stopAutoScroll();
    setState(NoState);
    if (!folder.isValid()) {
        event->ignore();
        return;
    }
    // Always a copy: a move would let the catalogue remove the items that were dragged.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    exportInto(event->mimeData(), folder);
}

void DirView::exportInto(const QMimeData *data, const QModelIndex &folder)
{
    const std::optional<ExportRequest> request = model->dropRequest(data, folder);
    if (!request)
        return;
    if (const std::optional<ExportRequest> answered = ExistingFilesQuestion::ask(window(),
                                                                                 *request))
        model->exportRequest(*answered);
}

void DirView::paintEvent(QPaintEvent *event)
{
    QTreeView::paintEvent(event);
    if (!dropTarget.isValid())
        return;
    QRect row = visualRect(dropTarget);
    row.setLeft(0);
    row.setRight(viewport()->width() - 1);
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawRect(row.adjusted(1, 1, -1, -1));
}

void DirView::setDropTarget(const QModelIndex &folder)
{
    if (folder == dropTarget)
        return;
    dropTarget = folder;
    viewport()->update();
}

void DirView::hover(const QModelIndex &row)
{
    if (row == hovered)
        return;
    hovered = row;
    underDrag->hold(row);
    unfoldTimer.stop();
    if (row.isValid() && autoExpandDelay() >= 0)
        unfoldTimer.start(autoExpandDelay());
}

void DirView::unfoldHovered()
{
    if (hovered.isValid() && catalogueDragOver)
        expand(hovered);
}

// Shows where a drop's export went. The model reads folders on its own thread, but asking it
// for a path's index makes that row at once, so the new folders can be selected now.
void DirView::showExport(const QString &destination, const QStringList &made,
                         const ExportOutcome &outcome)
{
    if (!destination.isEmpty()) {
        const QModelIndex folder = model->index(destination);
        for (QModelIndex up = folder; up.isValid(); up = up.parent())
            expand(up);
        QItemSelection selection;
        for (const QString &path : made) {
            const QModelIndex entry = model->index(path);
            if (entry.isValid() && entry.parent() == folder && model->isDir(entry))
                selection.select(entry, entry);
        }
        if (selection.isEmpty() && folder.isValid())
            selection.select(folder, folder);
        if (!selection.isEmpty()) {
            const QModelIndex first = selection.first().topLeft();
            selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
            selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
            scrollTo(first);
        }
    }
    ExportNotice::show(viewport(), outcome, destination);
}

// Brings home into view again once a folder from the root down to it has been read. The model
// sorts the rows it has read only on a later timer tick; they are sorted here first, so that
// home is scrolled to in its final place.
void DirView::showHome(const QString &folder)
{
    const QModelIndex homeIndex = model->index(openedAt);
    const QModelIndex loaded = model->index(folder);
    bool onTheWay = false;
    for (QModelIndex above = homeIndex; above.isValid() && !onTheWay; above = above.parent())
        onTheWay = above == loaded;
    if (!onTheWay)
        return;
    model->sort(0);
    scrollTo(homeIndex, PositionAtCenter);
    if (loaded == homeIndex)
        disconnect(model, &QFileSystemModel::directoryLoaded, this, &DirView::showHome);
}

// The folder under the pointer, when the drag carries a payload and the folder is writable;
// an invalid index otherwise. The folder's writability is asked of the file system each time.
QModelIndex DirView::dropFolderAt(const QDropEvent *event) const
{
    if (!event->mimeData()->formats().contains(DragPayload::mimeType))
        return {};
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.row() == -1)
        return {};
    if (!QFileInfo(model->filePath(index)).isWritable())
        return {};
    return index;
}
