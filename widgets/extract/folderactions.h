#ifndef FOLDERACTIONS_H
#define FOLDERACTIONS_H

#include <QObject>
#include <QString>

class DirModel;
class QAction;
class QTreeView;

// The folder tree's own actions, on the tree and in its context menu (ViewContextMenu), each
// acting on the current folder:
// - "New Folder…" (Ctrl+Shift+N) asks for a name with a small dialog that does not block, makes
//   a folder of that name in the current folder, and makes it the current folder; a name that
//   cannot be a folder's, or one already there, is refused with a message saying why;
// - "Open in File Manager" opens the current folder in the desktop's file manager
//   (QDesktopServices).
class FolderActions : public QObject
{
    Q_OBJECT

public:
    // Installs the actions on tree, whose model is model, as the tree's child.
    FolderActions(QTreeView *tree, DirModel *model);

    // Makes the folder name in the current folder and makes it current; the reason it could
    // not, for the user, or empty.
    QString makeFolder(const QString &name);

private:
    void askForFolderName();
    void openInFileManager();
    QString currentFolder() const;

    QTreeView *const tree;
    DirModel *const model;
};

#endif
