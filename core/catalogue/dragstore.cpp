#include "dragstore.h"

#include <QMimeData>

const QString DragStore::mimeType = QStringLiteral("application/x-velk-store");

std::optional<StoreSnapshot> DragStore::of(const QMimeData *data)
{
    if (!data || !data->hasFormat(mimeType))
        return std::nullopt;
    return StoreSnapshot::fromBytes(data->data(mimeType));
}
