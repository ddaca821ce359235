#include "storedrop.h"

#include "designstore.h"
#include "dragpayload.h"

#include <QAbstractItemView>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

StoreDrop::StoreDrop(QAbstractItemView *view)
    : QObject(view)
    , view(view)
    , viewport(view->viewport())
{
    view->setAcceptDrops(true);
    viewport->installEventFilter(this);
}

bool StoreDrop::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched != viewport
        || (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop))
        return false;
    auto *drop = static_cast<QDropEvent *>(event);
    const QString folder = storeOf(drop);
    if (folder.isEmpty()) {
        // The view itself takes no drops: what it shows changes only with its store.
        drop->ignore();
        return true;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop)
        emit storeDropped(folder);
    return true;
}

QString StoreDrop::storeOf(const QDropEvent *event) const
{
    // A catalogue's drag offers its designs as files too, made only when asked for: such a
    // drag is never asked for its files here.
    const QMimeData *data = event->mimeData();
    if (event->source() == view || data->hasFormat(DragPayload::mimeType) || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return {};
    const QString folder = DesignStore::folderOf(urls.first().toLocalFile());
    return QFileInfo::exists(DesignStore(folder).indexPath()) ? folder : QString();
}
