#include "dirmodel.h"

#include "designstore.h"
#include "dragpayload.h"
#include "dragstore.h"
#include "exportjob.h"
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
    // A drag from the tool names the store its payload was read from: the drag may come from
    // a window on another store, or from this window's catalogue before it followed a save.
    const std::optional<StoreSnapshot> dragged = DragStore::of(data);
    if (dragged && dragged->isNull()) {
        dropOutcome = {{{tr("the dragged designs"),
                         tr("the drag does not say which design store they are from")}}};
        return false;
    }
    ExportJob job(dragged ? dragged->dataPath() : designsPath, folder,
                  data ? data->data(DragPayload::mimeType) : QByteArray());
    job.setExpectedStore(dragged ? *dragged : expectedStore);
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
