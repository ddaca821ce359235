#ifndef DIRVIEW_H
#define DIRVIEW_H

#include "storesnapshot.h"

#include <QTreeView>

class DirModel;
class ExportRunner;
class QMimeData;

// The folder tree: the file system's folders, onto which catalogue drags are dropped. A drag
// is accepted where it carries "velk/mlt" and the pointer is over a folder one may write to;
// the drop goes to that folder, read from the store the drag names, and is exported by the
// export runner the window installs (DirModel). Its context menu and shortcuts act on the
// current folder (FolderActions). It opens at the folder exported to last, else at home.
class DirView : public QTreeView
{
    Q_OBJECT

public:
    explicit DirView(QWidget *parent = nullptr);
    ~DirView() override;

    // The store that drops of a payload alone read and must find unchanged (DirModel::setStore).
    void setStore(const StoreSnapshot &store);
    // Runs the exports of drops (DirModel::setRunner).
    void setExportRunner(ExportRunner *runner);

    // Exports the catalogue data into folder: the one way a drop or a paste on the tree exports.
    void exportInto(const QMimeData *data, const QModelIndex &folder);

protected:
    // Lets catalogue drags in, so that each move over a row is decided by dragMoveEvent.
    void dragEnterEvent(QDragEnterEvent *event) override;
    // Accepts the drag over a writable folder, decided afresh on every move.
    void dragMoveEvent(QDragMoveEvent *event) override;
    // Exports into the folder under the pointer, as a copy.
    void dropEvent(QDropEvent *event) override;

private slots:
    void showHome(const QString &folder);

private:
    QModelIndex dropFolderAt(const QDropEvent *event) const;

    // The folder the tree opened at: "home" in the names of the opening's steps.
    const QString openedAt;
    DirModel *model;
};

#endif
