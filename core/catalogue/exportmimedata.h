#ifndef EXPORTMIMEDATA_H
#define EXPORTMIMEDATA_H

#include "exportrequest.h"
#include "storesnapshot.h"

#include <QByteArray>
#include <QList>
#include <QMimeData>
#include <QUrl>

#include <functional>

class DragOutFolders;

// The data of a catalogue drag that carries a payload, for our own folder tree and for other
// programs alike: the payload under "velk/mlt", the exported files under "text/uri-list", and
// the store that the payload's offsets were read from under DragStore's format (left out when
// the store is null).
//
// The files are made only when a target first asks for the URL list: the exporter writes the
// payload's tree into a fresh folder from DragOutFolders, exactly as a drop on that folder
// does, and reports its own failures. The list holds what it made directly in that folder
// (each dragged group's and subgroup's folder, each design's file) in the order of the payload.
// Every later request, for the rest of the drag, gets the same list; asking for the payload
// or the store never makes a file. The files stay when this object goes: targets copy them
// after the drop.
//
// The store is the one the payload was read from, not the one its catalogue shows by the time
// of the drop or of a target's request: the catalogue may have followed a save of the store
// meanwhile, and a drop may be in a window that shows another store.
class ExportMimeData : public QMimeData
{
    Q_OBJECT

public:
    // Carries out the request as a drop of its payload on its destination does, and returns
    // the paths of what it made directly in the destination, in payload order.
    using Exporter = std::function<QStringList(const ExportRequest &request)>;

    ExportMimeData(const QByteArray &payload, const StoreSnapshot &store, DragOutFolders &folders,
                   Exporter exporter);
    ~ExportMimeData() override;

    QStringList formats() const override;
    bool hasFormat(const QString &mimeType) const override;

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
    QList<QUrl> exportedFiles() const;

    const QByteArray payload;
    const StoreSnapshot payloadStore;
    DragOutFolders &folders;
    const Exporter exporter;
    mutable bool exported = false;
    mutable QList<QUrl> listed;
};

#endif
