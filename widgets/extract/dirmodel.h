#ifndef DIRMODEL_H
#define DIRMODEL_H

#include "exportfailure.h"
#include "exportrequest.h"
#include "storesnapshot.h"

#include <QByteArray>
#include <QFileSystemModel>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class ExportRunner;
class QDataStream;

// The folder tree's model: the file system's folders in one column. A drop of a catalogue
// drag on a folder exports the dragged designs into it as .mlt files.
//
// A drop builds one export request and hands it to the export runner that the window installs
// (ExportRunner: progress, warning, reloading the catalogue); without one, as for the command
// line's tests, the benchmark and the fuzz target, it runs the bare job. The designs are read
// from the store that the drag names (DragStore), checked against the snapshot it carries; a
// payload alone is read from the store handed to this model.
class DirModel : public QFileSystemModel
{
    Q_OBJECT

public:
    // Reads no store until setStore hands it one: a drop of a payload alone fails its designs.
    explicit DirModel(QObject *parent = nullptr);
    // Reads designs from the data file at designsPath, unchecked.
    explicit DirModel(const QString &designsPath, QObject *parent = nullptr);
    ~DirModel() override;

    // One column, the folder's name, for every parent.
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;

    // Exports the payload of data into the folder at parent, and returns once every file is
    // written or has failed. Returns false when anything of it could not be exported or the
    // export was cancelled; lastDropFailures() then names what. A store that is no longer the
    // expected one gets nothing written (the outcome says storeChanged). Data that names its
    // store in a form that cannot be read gets nothing written either.
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

    // dropMimeData() in its two steps, for a caller that acts between them: the request of a
    // drop of data on the folder at parent, or nothing where the drop cannot even begin (then
    // refused as dropMimeData() refuses it); and that request exported, returning as
    // dropMimeData() does.
    std::optional<ExportRequest> dropRequest(const QMimeData *data, const QModelIndex &parent);
    bool exportRequest(const ExportRequest &request);

    // What the most recent drop could not export, in payload order.
    QStringList lastDropFailures() const;

    // The store that drops of a payload alone read and must find unchanged, as the catalogue
    // read it (ExportJob's check).
    void setStore(const StoreSnapshot &store);
    // Runs every later drop's export; null: the bare job.
    void setRunner(ExportRunner *runner);

    // Turns recordCount component records, read from designData at its position, into the
    // complete bytes of a .mlt file: a 4-byte zero header, then one 12-byte entry per distinct
    // record in order of first occurrence. When the data ends before recordCount whole records,
    // the result holds the records read whole and designData's status is ReadPastEnd.
    static QByteArray convertDesign(QDataStream &designData, qint32 recordCount);

private:
    // The export of payload from the store the drag names, or else this model's.
    ExportRequest requestFor(const StoreSnapshot *dragged, const QByteArray &payload,
                             const QString &folder) const;
    bool refuse(const ExportFailure &why);

    QString designsPath;
    StoreSnapshot store;
    ExportRunner *runner = nullptr;
    QList<ExportFailure> dropFailures;
};

#endif
