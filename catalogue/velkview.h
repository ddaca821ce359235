#ifndef VELKVIEW_H
#define VELKVIEW_H

#include <QDataStream>
#include <QFile>
#include <QHash>
#include <QString>
#include <QTreeWidget>

class VELKItem;

// The design catalogue: every design of the design index file under its group and subgroup,
// in order of first occurrence. Dragging items out of it carries the drag payload.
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

private:
    QDataStream indexStream;
    QFile indexFile;
    QHash<QString, VELKItem *> groupItems;
    QHash<QString, QHash<QString, VELKItem *>> subgroupItems;
};

#endif
