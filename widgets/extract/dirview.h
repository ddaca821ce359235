#ifndef DIRVIEW_H
#define DIRVIEW_H

#include "exportoutcome.h"
#include "rowanchor.h"
#include "storesnapshot.h"

#include <QPersistentModelIndex>
#include <QStringList>
#include <QTimer>
#include <QTreeView>

class DirModel;
class ExportRunner;
class QMimeData;

// The folder tree: the file system's folders, onto which catalogue drags are dropped. A drag
// is accepted where it carries "velk/mlt" and the pointer is over a folder one may write to;
// the drop goes to that folder, read from the store the drag names, and is exported by the
// export runner the window installs (DirModel). Its context menu and shortcuts act on the
// current folder (FolderActions). It opens at the folder exported to last, else at home.
//
// While a drag is accepted over a folder, that row is framed in the highlight colour, and a
// folded folder unfolds once the pointer has been over its row for AutoExpandMs (the view's
// autoExpandDelay), however the hand shakes within the row; a drag never folds a folder, so
// that the rows stay where the hand aims, however long it rests. Nor do rows that other
// programs bring or take above the row under a drag move it: the tree scrolls with them
// (RowAnchor), so that the row stays under the pointer, framed and unfolding, and the drop
// lands in it. Folders that go meanwhile keep no folder from unfolding. When a drop's export
// ends without a warning, the tree unfolds the destination, selects the folders it made there
// (the destination itself when it made files alone) and shows an ExportNotice over its rows.
class DirView : public QTreeView
{
    Q_OBJECT

public:
    static constexpr int AutoExpandMs = 700;

    explicit DirView(QWidget *parent = nullptr);
    ~DirView() override;

    // The store that drops of a payload alone read and must find unchanged (DirModel::setStore).
    void setStore(const StoreSnapshot &store);
    // Runs the exports of drops (DirModel::setRunner), and shows how they ended.
    void setExportRunner(ExportRunner *runner);

    // Exports the catalogue data into folder: the one way a drop or a paste on the tree exports.
    void exportInto(const QMimeData *data, const QModelIndex &folder);

protected:
    // Lets catalogue drags in, so that each move over a row is decided by dragMoveEvent.
    void dragEnterEvent(QDragEnterEvent *event) override;
    // Accepts the drag over a writable folder, decided afresh on every move.
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    // Exports into the folder under the pointer, as a copy.
    void dropEvent(QDropEvent *event) override;
    // Frames the row that would take the drop.
    void paintEvent(QPaintEvent *event) override;

private slots:
    void showHome(const QString &folder);
    void showExport(const QString &destination, const QStringList &made,
                    const ExportOutcome &outcome);

private:
    QModelIndex dropFolderAt(const QDropEvent *event) const;
    void setDropTarget(const QModelIndex &folder);
    void hover(const QModelIndex &row);
    void unfoldHovered();

    // The folder the tree opened at: "home" in the names of the opening's steps.
    const QString openedAt;
    DirModel *model;
    QPersistentModelIndex dropTarget;
    QPersistentModelIndex hovered;
    QTimer unfoldTimer;
    bool catalogueDragOver = false; // from the drag's entry with a payload to its leave or drop
    RowAnchor *underDrag;
};

#endif
