#include "exportmimedata.h"

#include "dragoutfolders.h"
#include "dragpayload.h"
#include "dragstore.h"

namespace {

const QString UriListType = QStringLiteral("text/uri-list");

} // namespace

ExportMimeData::ExportMimeData(const QByteArray &payload, const StoreSnapshot &store,
                               DragOutFolders &folders, Exporter exporter)
    : payload(payload)
    , payloadStore(store)
    , folders(folders)
    , exporter(std::move(exporter))
{
}

ExportMimeData::~ExportMimeData() = default;

QStringList ExportMimeData::formats() const
{
    if (payloadStore.isNull())
        return {DragPayload::mimeType, UriListType};
    return {DragPayload::mimeType, UriListType, DragStore::mimeType};
}

bool ExportMimeData::hasFormat(const QString &mimeType) const
{
    return formats().contains(mimeType);
}

// QMimeData turns a list of URLs into the bytes of a URI list when bytes are asked for.
QVariant ExportMimeData::retrieveData(const QString &mimeType, QMetaType) const
{
    if (mimeType == DragPayload::mimeType)
        return payload;
    if (mimeType == DragStore::mimeType && !payloadStore.isNull())
        return payloadStore.toBytes();
    if (mimeType == UriListType) {
        const QList<QUrl> files = exportedFiles();
        return QVariantList(files.cbegin(), files.cend());
    }
    return {};
}

// The export keeps events going while it runs; a request for the list that comes in meanwhile
// gets what is there so far rather than a second export.
QList<QUrl> ExportMimeData::exportedFiles() const
{
    if (exported)
        return listed;
    exported = true;
    const QString folder = folders.newFolder();
    if (folder.isEmpty()) {
        qWarning("ExportMimeData: no folder to export dragged designs into under %s",
                 qPrintable(folders.basePath()));
        return listed;
    }
    for (const QString &path : exporter(ExportRequest(payloadStore, payload, folder)))
        listed.append(QUrl::fromLocalFile(path));
    return listed;
}
