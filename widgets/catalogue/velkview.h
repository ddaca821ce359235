#ifndef VELKVIEW_H
#define VELKVIEW_H

#include "designstore.h"
#include "exportmimedata.h"
#include "storesnapshot.h"

#include <QString>
#include <QTreeWidget>

#include <memory>

class DragOutFolders;
class DragSelectionServer;

// The design catalogue: every design of the design index file under its group and subgroup,
// in order of first occurrence. Dragging items out of it carries the drag payload with the
// snapshot of the store it was read from (DragStore), and, once an exporter is set, the
// exported files for other programs too (ExportMimeData). A drag offers a copy only: the
// catalogue never loses items.
//
// The catalogue keeps the snapshot of the store it loaded (loadStore), so that an export can
// tell whether the store is still the one shown, and can load it again keeping what the user
// had open and selected (reloadStore).
//
// Ctrl+F or / finds names anywhere in the catalogue (CatalogueFind).
class VELKView : public QTreeWidget
{
    Q_OBJECT

public:
    explicit VELKView(QWidget *parent = nullptr);
    ~VELKView() override;

    // Rebuilds the catalogue from the design index file at path. A file that cannot be opened
    // or is not a regular file (StoreFile) leaves the catalogue empty, and problem() says why;
    // a damaged one leaves the records read whole before the damage.
    // Takes its path by value, as the window's start-up has always called it.
    void loadIndex(QString path); // NOLINT(performance-unnecessary-value-param)

    // Loads the catalogue from store's index as loadIndex does, and keeps the snapshot of the
    // store's files taken just before: a store that changes while it is read no longer matches
    // it. Announces catalogueLoaded(). A data file that is there but is not a regular file
    // leaves the catalogue empty too, and problem() says why.
    void loadStore(const DesignStore &store);
    // Why the catalogue is empty: the store file that could not be read, and why; empty when
    // the index was read. The empty catalogue shows it.
    QString problem() const;
    // What the empty catalogue paints where its rows would be: before any store is loaded, how
    // to open one; after, problem().
    QString placeholder() const;
    // Loads the store of the last loadStore again, keeping the expanded groups and subgroups,
    // the selection and the current item where the same names are still there, and the
    // scroll position. Does nothing before the first loadStore.
    void reloadStore();
    // The snapshot of the store the catalogue shows; null before the first loadStore.
    StoreSnapshot loadedStore() const;

    // Encodes the dragged items as the drag payload, with the loaded store's snapshot when
    // there is one (QTreeWidget's drag data operation).
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;

    // From now on a drag that carries a payload also offers its files, made by exporter in
    // folders of their own (DragOutFolders, removed with this view) when a target asks, X11
    // targets that Qt's drag source turns away included (DragSelectionServer); data that
    // outlives the view, on the clipboard, no longer offers them.
    void setDragOutExporter(ExportMimeData::Exporter exporter);

signals:
    // The catalogue was loaded from a store: loadedStore() is its snapshot.
    void catalogueLoaded();

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Empties the catalogue, which then shows problem.
    void showEmpty(const QString &problem);

    ExportMimeData::Exporter dragOutExporter;
    std::shared_ptr<DragOutFolders> dragOutFolders; // held weakly by the data it makes
    std::unique_ptr<DragSelectionServer> dragSelection;
    QString storeFolder;
    StoreSnapshot snapshot;
    QString loadProblem;
};

#endif
