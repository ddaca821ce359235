#ifndef DIRVIEW_H
#define DIRVIEW_H

#include "storesnapshot.h"

#include <QTreeView>

class DirModel;

// The folder tree: the file system's folders, onto which catalogue drags are dropped. A drag
// is accepted where it carries "velk/mlt" and the pointer is over a folder one may write to;
// the drop goes to that folder, read from the store the drag names (DirModel). A drop that
// finds the store changed since the catalogue read it writes nothing and announces
// storeChanged(), before its warning is shown.
class DirView : public QTreeView
{
    Q_OBJECT

public:
    explicit DirView(QWidget *parent = nullptr);
    ~DirView() override;

    // The design data file that drops of a payload alone read (DirModel::setDesignsPath).
    void setDesignsPath(const QString &path);
    // The store that such drops must find unchanged (DirModel::setExpectedStore).
    void setExpectedStore(const StoreSnapshot &store);

signals:
    // A drop found the store changed; whoever shows the catalogue loads it again.
    void storeChanged();

protected:
    // Lets catalogue drags in, so that each move over a row is decided by dragMoveEvent.
    void dragEnterEvent(QDragEnterEvent *event) override;
    // Accepts the drag over a writable folder, decided afresh on every move.
    void dragMoveEvent(QDragMoveEvent *event) override;
    // Exports into the folder under the pointer, as a copy, and warns when anything failed.
    void dropEvent(QDropEvent *event) override;

private slots:
    void showHome(const QString &folder);

private:
    QModelIndex dropFolderAt(const QDropEvent *event) const;

    DirModel *model;
};

#endif
