#include "exportmimedata.h"

#include "dragoutfolders.h"
#include "dragpayload.h"
#include "dragstore.h"

#include <QPointer>

#include <utility>

namespace {

const QString UriListType = QStringLiteral("text/uri-list");
const QString TextType = QStringLiteral("text/plain");

} // namespace

const QString ExportMimeData::copiedFilesType = QStringLiteral("x-special/gnome-copied-files");

ExportMimeData::ExportMimeData(const QByteArray &payload, const StoreSnapshot &store,
                               std::weak_ptr<DragOutFolders> folders, Exporter exporter)
    : payload(payload)
    , payloadStore(store)
    , folders(std::move(folders))
    , exporter(std::move(exporter))
{
}

ExportMimeData::~ExportMimeData() = default;

void ExportMimeData::offerAsCopy(const QString &names)
{
    copy = true;
    copiedNames = names;
}

QStringList ExportMimeData::formats() const
{
    QStringList offered{DragPayload::mimeType};
    const bool files = !folders.expired();
    if (files)
        offered.append(UriListType);
    if (files && copy)
        offered.append(copiedFilesType);
    if (!payloadStore.isNull())
        offered.append(DragStore::mimeType);
    if (copy)
        offered.append(TextType);
    return offered;
}

bool ExportMimeData::hasFormat(const QString &mimeType) const
{
    return formats().contains(mimeType);
}

// QMimeData turns a list of URLs into the bytes of a URI list when bytes are asked for.
QVariant ExportMimeData::retrieveData(const QString &mimeType, QMetaType) const
{
    if (!hasFormat(mimeType))
        return {};
    if (mimeType == DragPayload::mimeType)
        return payload;
    if (mimeType == DragStore::mimeType)
        return payloadStore.toBytes();
    if (mimeType == TextType)
        return copiedNames;
    const QList<QUrl> files = exportedFiles();
    if (mimeType == UriListType)
        return QVariantList(files.cbegin(), files.cend());
    QByteArray copied("copy");
    for (const QUrl &file : files)
        copied += '\n' + file.toEncoded();
    return copied;
}

// The export keeps events going while it runs; a request for the list that comes in meanwhile
// gets what is there so far rather than a second export. The folders are held for as long as
// the export runs, even should their catalogue go meanwhile.
QList<QUrl> ExportMimeData::exportedFiles() const
{
    const std::shared_ptr<DragOutFolders> made = folders.lock();
    if (exported || !made)
        return listed;
    exported = true;
    const QString folder = made->newFolder();
    if (folder.isEmpty()) {
        qWarning("ExportMimeData: no folder to export dragged designs into under %s",
                 qPrintable(made->basePath()));
        return listed;
    }
    const QPointer<const ExportMimeData> alive(this);
    QList<QUrl> files;
    for (const QString &path : exporter(ExportRequest(payloadStore, payload, folder)))
        files.append(QUrl::fromLocalFile(path));
    if (alive)
        listed = files;
    return files;
}
