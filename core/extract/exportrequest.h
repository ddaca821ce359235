#ifndef EXPORTREQUEST_H
#define EXPORTREQUEST_H

#include "existingfiles.h"
#include "storesnapshot.h"

#include <QByteArray>
#include <QString>

// What one export is asked to do: the drag payload's bytes, the design store its offsets were
// read from, and the folder its tree goes into. Every export is one request, whoever makes it:
// a drop on the folder tree, a drag into another program, the command line.
//
// A request made from a snapshot reads the snapshot's data file and writes nothing when the
// store is no longer the one the snapshot saw (ExportJob). A request made from a data file's
// path alone reads that file unchecked; a snapshot that names no store makes such a request
// too, with an empty path, whose designs fail for want of a data file.
//
// A file of the export that is there already with other content is replaced, unless the
// request says otherwise (ExistingFiles).
class ExportRequest
{
public:
    ExportRequest(const StoreSnapshot &store, const QByteArray &payload,
                  const QString &destination);
    ExportRequest(const QString &designsPath, const QByteArray &payload,
                  const QString &destination);

    // The store's data file that the designs are read from.
    QString designsPath() const;
    // The store as the payload was made from it; null: not checked.
    StoreSnapshot store() const;
    QByteArray payload() const;
    // The folder the payload's tree is exported into; for an archive export
    // (ArchiveExportJob), the archive's file.
    QString destination() const;
    // The same request into folder instead.
    ExportRequest withDestination(const QString &folder) const;
    // What becomes of a file that is there already with other content; Replace by default.
    ExistingFiles existingFiles() const;
    void setExistingFiles(ExistingFiles choice);

private:
    StoreSnapshot expectedStore;
    QString dataPath;
    QByteArray payloadBytes;
    QString destinationFolder;
    ExistingFiles existing = ExistingFiles::Replace;
};

#endif
