#include "dirmodel.h"

#include "designstore.h"
#include "dragpayload.h"
#include "exportjob.h"
#include "exportmimedata.h"
#include "mltconversion.h"

#include <QDataStream>
#include <QMimeData>

DirModel::DirModel(QObject *parent)
    : DirModel(DesignStore(DesignStore::defaultFolder()).dataPath(), parent)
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
    const QString folder = filePath(parent);
    if (!parent.isValid() || !QFileInfo(folder).isDir()) {
        dropOutcome = {{{folder, tr("is not a folder")}}};
        return false;
    }
    ExportJob job(designsPath, folder, data ? data->data(DragPayload::mimeType) : QByteArray());
    // A drag from the catalogue names the store its payload was read from: the catalogue may
    // have followed a save of the store while the drag was on its way.
    const auto *fromCatalogue = qobject_cast<const ExportMimeData *>(data);
    job.setExpectedStore(fromCatalogue ? fromCatalogue->store() : expectedStore);
    emit exportStarted(&job);
    const bool exported = job.run();
    dropOutcome = job.outcome();
    // The model watches the folders it lists, so the new folders show without a refresh.
    return exported;
}

QStringList DirModel::lastDropFailures() const
{
    QStringList names;
    for (const ExportFailure &failure : dropOutcome.failures)
        names.append(failure.name);
    return names;
}

ExportOutcome DirModel::lastDropOutcome() const
{
    return dropOutcome;
}

void DirModel::setDesignsPath(const QString &path)
{
    designsPath = path;
}

void DirModel::setExpectedStore(const StoreSnapshot &store)
{
    expectedStore = store;
}

QByteArray DirModel::convertDesign(QDataStream &designData, qint32 recordCount)
{
    return MltConversion::convert(designData, recordCount);
}
