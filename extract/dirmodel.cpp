#include "dirmodel.h"

#include "dragpayload.h"
#include "exportjob.h"
#include "mltconversion.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QMimeData>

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
    dropCancelled = false;
    dropPlanned = dropExported = 0;
    const QString folder = filePath(parent);
    if (!parent.isValid() || !QFileInfo(folder).isDir()) {
        dropFailures.append({folder, tr("is not a folder")});
        return false;
    }
    ExportJob job(designsPath, folder, data ? data->data(DragPayload::mimeType) : QByteArray());
    emit exportStarted(&job);
    const bool exported = job.run();
    dropFailures = job.failures();
    dropCancelled = job.wasCancelled();
    dropPlanned = job.designsPlanned();
    dropExported = job.designsExported();
    // The model watches the folders it lists, so the new folders show without a refresh.
    return exported;
}

QStringList DirModel::lastDropFailures() const
{
    QStringList names;
    for (const ExportFailure &failure : dropFailures)
        names.append(failure.name);
    return names;
}

QList<ExportFailure> DirModel::lastDropFailureReasons() const
{
    return dropFailures;
}

bool DirModel::lastDropCancelled() const
{
    return dropCancelled;
}

int DirModel::lastDropPlanned() const
{
    return dropPlanned;
}

int DirModel::lastDropExported() const
{
    return dropExported;
}

QByteArray DirModel::convertDesign(QDataStream &designData, qint32 recordCount)
{
    return MltConversion::convert(designData, recordCount);
}
