#ifndef DRAGSTORE_H
#define DRAGSTORE_H

#include "storesnapshot.h"

#include <QString>

#include <optional>

class QMimeData;

// The store that a catalogue drag's payload was read from, travelling beside the payload as
// "application/x-velk-store": the snapshot's bytes (StoreSnapshot::toBytes). The payload's
// offsets mean something in that store alone, so a drop in any window of the tool, in this
// process or another one, reads them from the store the drag names and checks it against the
// snapshot, whatever store the drop's own window shows. A drag from another program may carry
// the payload alone; its drop keeps to the drop window's store.
class DragStore
{
public:
    static const QString mimeType;

    // The store that data names: none when data carries no such format, and a null snapshot
    // when it carries one that names no store (damaged, or of another version of the tool).
    static std::optional<StoreSnapshot> of(const QMimeData *data);
};

#endif
