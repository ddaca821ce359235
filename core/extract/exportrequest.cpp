/*
 * Holds the values that describe one export and hands out copies of them; only the choice for
 * existing files can be changed in place.
 */
#include "exportrequest.h"

ExportRequest::ExportRequest(const StoreSnapshot &store, const QByteArray &payload,
                             const QString &destination)
    : expectedStore(store)
    , dataPath(store.dataPath())
    , payloadBytes(payload)
    , destinationFolder(destination)
{
}

// Leaves expectedStore as default-constructed, so the request carries no store to check against.
ExportRequest::ExportRequest(const QString &designsPath, const QByteArray &payload,
                             const QString &destination)
    : dataPath(designsPath)
    , payloadBytes(payload)
    , destinationFolder(destination)
{
}

QString ExportRequest::designsPath() const
{
    return dataPath;
}

StoreSnapshot ExportRequest::store() const
{
    return expectedStore;
}

QByteArray ExportRequest::payload() const
{
    return payloadBytes;
}

QString ExportRequest::destination() const
{
    return destinationFolder;
}

// The copy keeps the store, payload and choice for existing files, and this request stays
// unchanged.
ExportRequest ExportRequest::withDestination(const QString &folder) const
{
    ExportRequest moved = *this;
    moved.destinationFolder = folder;
    return moved;
}

ExistingFiles ExportRequest::existingFiles() const
{
    return existing;
}

void ExportRequest::setExistingFiles(ExistingFiles choice)
{
    existing = choice;
}
