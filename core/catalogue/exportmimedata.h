#ifndef EXPORTMIMEDATA_H
#define EXPORTMIMEDATA_H

#include "exportrequest.h"
#include "storesnapshot.h"

#include <QByteArray>
#include <QList>
#include <QMimeData>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class DragOutFolders;

// The data of a catalogue drag or copy that carries a payload, for our own folder tree and for
// other programs alike: the payload under "velk/mlt", the exported files under "text/uri-list",
// and the store that the payload's offsets were read from under DragStore's format (left out
// when the store is null). Once offered as a copy (offerAsCopy), as the clipboard holds it, it
// also carries the files in the copy format of GNOME's, Xfce's and LXDE's file managers
// ("x-special/gnome-copied-files": "copy", then a URL a line) and the copied names as
// "text/plain".
//
// The files are made only when a target first asks for the URL list in either form: the
// exporter writes the payload's tree into a fresh folder from DragOutFolders, exactly as a drop
// on that folder does, and reports its own failures. The list holds what it made directly in
// that folder (each dragged group's and subgroup's folder, each design's file) in the order of
// the payload. Every later request, for the rest of the drag or for as long as the copy is on
// the clipboard, gets the same list; asking for the payload, the store or the names never makes
// a file. The files stay when this object goes: targets copy them after the drop, or after the
// paste.
//
// The folders are held weakly: they go with the catalogue that made them, and the clipboard may
// keep this object longer. From then on the files are no longer offered, and nothing exports:
// what is left is the payload, its store and the names, which need no window. An object that
// goes while its export runs (another program took the clipboard meanwhile) is left alone once
// the export ends.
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

    static const QString copiedFilesType; // "x-special/gnome-copied-files"

    ExportMimeData(const QByteArray &payload, const StoreSnapshot &store,
                   std::weak_ptr<DragOutFolders> folders, Exporter exporter);
    ~ExportMimeData() override;

    // From now on the data is a copy of the items named names (one a line) for the clipboard.
    void offerAsCopy(const QString &names);

    QStringList formats() const override;
    bool hasFormat(const QString &mimeType) const override;

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
    QList<QUrl> exportedFiles() const;

    const QByteArray payload;
    const StoreSnapshot payloadStore;
    const std::weak_ptr<DragOutFolders> folders;
    const Exporter exporter;
    bool copy = false;
    QString copiedNames;
    mutable bool exported = false;
    mutable QList<QUrl> listed;
};

#endif
