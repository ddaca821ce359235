#include "dirview.h"

#include "dirmodel.h"
#include "dragpayload.h"

#include <QDragMoveEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>

DirView::DirView(QWidget *parent)
    : QTreeView(parent)
{
    setAcceptDrops(true);
    model = new DirModel(this);
    setModel(model);
    model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
}

DirView::~DirView() = default;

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
    if (!model->dropMimeData(event->mimeData(), Qt::CopyAction, -1, -1, folder))
        warnAboutFailures(model->lastDropFailures());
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

// One warning per drop, without blocking: the first few names and how many more.
void DirView::warnAboutFailures(const QStringList &failures)
{
    constexpr int Shown = 5;
    QString text = failures.size() == 1
        ? tr("Could not export this item:")
        : tr("Could not export these %1 items:").arg(failures.size());
    for (const QString &name : failures.mid(0, Shown))
        text += QLatin1Char('\n') + (name.isEmpty() ? tr("(unnamed)") : name);
    if (failures.size() > Shown)
        text += QLatin1Char('\n') + tr("and %1 more.").arg(failures.size() - Shown);
    auto *box = new QMessageBox(QMessageBox::Warning, tr("VELK Extractor"), text,
                                QMessageBox::Ok, window());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
