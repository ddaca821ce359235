/*
 * Turns a drop on a folder into an export and keeps the failures of the latest attempt.
 * dropRequest checks the folder and the drag, and requestFor picks the store; exportRequest then
 * runs the result. Both exportRequest and refuse replace dropFailures, so lastDropFailures never
 * mixes two drops.
 */
#include "dirmodel.h"

#include "dragpayload.h"
#include "dragstore.h"
#include "exportjob.h"
#include "exportrunner.h"
#include "mltconversion.h"

#include <QDataStream>
#include <QMimeData>

DirModel::DirModel(QObject *parent)
    : DirModel(QString(), parent)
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
    const std::optional<ExportRequest> request = dropRequest(data, parent);
    // An empty request has already been refused, so it only yields false here.
    return request && exportRequest(*request);
}

std::optional<ExportRequest> DirModel::dropRequest(const QMimeData *data, const QModelIndex &parent)
{
    const QString folder = filePath(parent);
    if (!parent.isValid() || !QFileInfo(folder).isDir()) {
        refuse({folder, tr("is not a folder")});
        return std::nullopt;
    }
    // A drag from the tool names the store its payload was read from: the drag may come from
    // a window on another store, or from this window's catalogue before it followed a save.
    const std::optional<StoreSnapshot> dragged = DragStore::of(data);
    // No value means the drag names no store, which is allowed; a null snapshot means its store
    // could not be read, and falling back to this model's store could export the wrong designs.
    if (dragged && dragged->isNull()) {
        refuse({tr("the dragged designs"),
                tr("the drag does not say which design store they are from")});
        return std::nullopt;
    }
    return requestFor(dragged ? &*dragged : nullptr,
                      data ? data->data(DragPayload::mimeType) : QByteArray(), folder);
}

bool DirModel::exportRequest(const ExportRequest &request)
{
    // The model watches the folders it lists, so the new folders show without a refresh.
    ExportOutcome outcome;
    if (runner) {
        outcome = runner->run(request);
    } else {
        ExportJob job(request);
        job.run();
        outcome = job.outcome();
    }
    // Assigned on success too, which clears the failures of an earlier drop.
    dropFailures = outcome.failures;
    return outcome.exportedAll();
}

ExportRequest DirModel::requestFor(const StoreSnapshot *dragged, const QByteArray &payload,
                                   const QString &folder) const
{
    // The order is the rule: the drag's own store wins, then the one from setStore, and the bare
    // path serves only when neither is there.
    if (dragged)
        return ExportRequest(*dragged, payload, folder);
    if (!store.isNull())
        return ExportRequest(store, payload, folder);
    return ExportRequest(designsPath, payload, folder);
}

bool DirModel::refuse(const ExportFailure &why)
{
    dropFailures = {why};
    if (runner)
        runner->refuse(why);
    return false;
}

QStringList DirModel::lastDropFailures() const
{
    QStringList names;
    for (const ExportFailure &failure : dropFailures)
        names.append(failure.name);
    return names;
}

void DirModel::setStore(const StoreSnapshot &store)
{
    this->store = store;
}

void DirModel::setRunner(ExportRunner *runner)
{
    // The runner is not owned: it must outlive its use here or be replaced with null first.
    this->runner = runner;
}

QByteArray DirModel::convertDesign(QDataStream &designData, qint32 recordCount)
{
    return MltConversion::convert(designData, recordCount);
}
