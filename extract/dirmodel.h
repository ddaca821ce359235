#ifndef DIRMODEL_H
#define DIRMODEL_H

#include "exportjob.h"
#include "exportoutcome.h"
#include "storesnapshot.h"

#include <QByteArray>
#include <QFileSystemModel>
#include <QList>
#include <QString>
#include <QStringList>

class QDataStream;

// The folder tree's model: the file system's folders in one column. A drop of a catalogue
// drag on a folder exports the dragged designs into it as .mlt files.
class DirModel : public QFileSystemModel
{
    Q_OBJECT

public:
    // Reads designs from save/designs.bin beside the executable until setDesignsPath says
    // otherwise.
    explicit DirModel(QObject *parent = nullptr);
    // Reads designs from the data file at designsPath.
    explicit DirModel(const QString &designsPath, QObject *parent = nullptr);
    ~DirModel() override;

    // One column, the folder's name, for every parent.
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;

    // Exports the payload of data into the folder at parent, and returns once every file is
    // written or has failed. Returns false when anything of it could not be exported or the
    // export was cancelled; lastDropFailures() then names what. The designs are read from the
    // store that data names (DragStore), checked against the snapshot it carries; a payload
    // alone is read from this model's designs path, checked against the expected store. A
    // store that is no longer the expected one gets nothing written; the outcome says
    // storeChanged. Data that names its store in a form that cannot be read gets nothing
    // written either.
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

    // What the most recent drop could not export, in payload order, and how far it came.
    QStringList lastDropFailures() const;
    ExportOutcome lastDropOutcome() const;

    // The design data file that drops of a payload alone read: the store's, as the window
    // decides it.
    void setDesignsPath(const QString &path);
    // The store that drops of a payload alone must find unchanged, as the catalogue read it
    // (ExportJob's check); a null snapshot, the default, is not checked.
    void setExpectedStore(const StoreSnapshot &store);

    // Turns recordCount component records, read from designData at its position, into the
    // complete bytes of a .mlt file: a 4-byte zero header, then one 12-byte entry per distinct
    // record in order of first occurrence. When the data ends before recordCount whole records,
    // the result holds the records read whole and designData's status is ReadPastEnd.
    static QByteArray convertDesign(QDataStream &designData, qint32 recordCount);

signals:
    // A drop's export is about to run: job lives until dropMimeData returns. For a view that
    // shows its progress and lets the user cancel it.
    void exportStarted(ExportJob *job);

private:
    QString designsPath;
    StoreSnapshot expectedStore;
    ExportOutcome dropOutcome;
};

#endif
