#include "dirview.h"

#include "dirmodel.h"
#include "dragpayload.h"
#include "existingfilesquestion.h"
#include "folderactions.h"
#include "lastexportfolder.h"

#include <QDir>
#include <QDragMoveEvent>
#include <QFileInfo>
#include <QMimeData>

DirView::DirView(QWidget *parent)
    : QTreeView(parent)
    , openedAt(LastExportFolder::path().isEmpty() ? QDir::homePath() : LastExportFolder::path())
{
    setAcceptDrops(true);
    model = new DirModel(this);
    setModel(model);
    model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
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
}

void DirView::dragEnterEvent(QDragEnterEvent *event)
{
    event->setAccepted(event->mimeData()->formats().contains(DragPayload::mimeType));
}

void DirView::dragMoveEvent(QDragMoveEvent *event)
{
    event->setAccepted(dropFolderAt(event).isValid());
}

void DirView::dropEvent(QDropEvent *event)
{
    const QModelIndex folder = dropFolderAt(event);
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
