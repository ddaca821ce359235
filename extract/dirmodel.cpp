#include "dirmodel.h"

#include "dropextraction.h"
#include "mltconversion.h"

#include <QCoreApplication>
#include <QDataStream>

DirModel::DirModel(QObject *parent)
    : DirModel(QCoreApplication::applicationDirPath() + QStringLiteral("/save/designs.bin"), parent)
{
}

DirModel::DirModel(const QString &designsPath, QObject *parent)
    : QFileSystemModel(parent)
    , designsPath(designsPath)
{
    setRootPath(QDir::rootPath());
}

DirModel::~DirModel() = default;

int DirModel::columnCount(const QModelIndex &) const
{
    return 1;
}

bool DirModel::dropMimeData(const QMimeData *data, Qt::DropAction, int, int,
                            const QModelIndex &parent)
{
    dropFailures.clear();
    const QString folder = filePath(parent);
    if (!parent.isValid() || !QFileInfo(folder).isDir()) {
        dropFailures.append(folder);
        return false;
    }
    DragPayload payload(data);
    DropExtraction extraction(designsPath, folder);
    extraction.run(payload);
    dropFailures = extraction.failures();
    // The model watches the folders it lists, so the new folders show without a refresh.
    return dropFailures.isEmpty();
}

QStringList DirModel::lastDropFailures() const
{
    return dropFailures;
}

QByteArray DirModel::convertDesign(QDataStream &designData, qint32 recordCount)
{
    return MltConversion::convert(designData, recordCount);
}
