#ifndef VELKVIEW_H
#define VELKVIEW_H

#include "exportmimedata.h"

#include <QDataStream>
#include <QFile>
#include <QHash>
#include <QString>
#include <QTreeWidget>

#include <memory>

class DragOutFolders;
class VELKItem;

// The design catalogue: every design of the design index file under its group and subgroup,
// in order of first occurrence. Dragging items out of it carries the drag payload, and, once an
// exporter is set, the exported files for other programs too (ExportMimeData). A drag offers
// a copy only: the catalogue never loses items.
class VELKView : public QTreeWidget
{
    Q_OBJECT

public:
    explicit VELKView(QWidget *parent = nullptr);
    ~VELKView() override;

    // Rebuilds the catalogue from the design index file at path. A file that cannot be opened
    // leaves the catalogue empty; a damaged one leaves the records read whole before the damage.
    void loadIndex(QString path);

    // Encodes the dragged items as the drag payload (QTreeWidget's drag data operation).
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;

    // From now on a drag that carries a payload also offers its files, made by exporter in
    // folders of their own (DragOutFolders, removed with this view) when a target asks.
    void setDragOutExporter(ExportMimeData::Exporter exporter);

protected:
    void startDrag(Qt::DropActions supportedActions) override;

private:
    QDataStream indexStream;
    QFile indexFile;
    QHash<QString, VELKItem *> groupItems;
    QHash<QString, QHash<QString, VELKItem *>> subgroupItems;
    ExportMimeData::Exporter dragOutExporter;
    std::unique_ptr<DragOutFolders> dragOutFolders;
};

#endif
