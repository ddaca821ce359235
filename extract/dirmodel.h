#ifndef DIRMODEL_H
#define DIRMODEL_H

#include <QByteArray>
#include <QFileSystemModel>
#include <QString>
#include <QStringList>

class QDataStream;

// The folder tree's model: the file system's folders in one column. A drop of a catalogue
// drag on a folder exports the dragged designs into it as .mlt files.
class DirModel : public QFileSystemModel
{
    Q_OBJECT

public:
    // Reads designs from save/designs.bin beside the executable.
    explicit DirModel(QObject *parent = nullptr);
    // Reads designs from the data file at designsPath.
    explicit DirModel(const QString &designsPath, QObject *parent = nullptr);
    ~DirModel() override;

    // One column, the folder's name, for every parent.
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;

    // Exports the payload of data into the folder at parent. Returns false when anything of
    // it could not be exported; lastDropFailures() then names what.
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

    // What the most recent drop could not export: folder and design names, in payload order.
    QStringList lastDropFailures() const;

    // Turns recordCount component records, read from designData at its position, into the
    // complete bytes of a .mlt file: a 4-byte zero header, then one 12-byte entry per distinct
    // record in order of first occurrence. When the data ends before recordCount whole records,
    // the result holds the records read whole and designData's status is ReadPastEnd.
    static QByteArray convertDesign(QDataStream &designData, qint32 recordCount);

private:
    QString designsPath;
    QStringList dropFailures;
};

#endif
