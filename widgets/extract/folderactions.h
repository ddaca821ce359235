#ifndef FOLDERACTIONS_H
#define FOLDERACTIONS_H

#include <QObject>
#include <QString>

class DirModel;
class DirView;
class QAction;

// The folder tree's own actions, on the tree and in its context menu (ViewContextMenu), each
// acting on the current folder:
// - "New Folder…" (Ctrl+Shift+N) asks for a name with a small dialog that does not block, makes
//   a folder of that name in the current folder, and makes it the current folder; a name that
//   cannot be a folder's, or one already there, is refused with a message saying why;
// - "Open in File Manager" opens the current folder in the desktop's file manager
//   (QDesktopServices);
// - "Paste" (Ctrl+V) exports the designs copied in a catalogue (this window's or another's)
//   into the current folder, exactly as a drop of them there does (DirView::exportInto);
//   enabled only while the clipboard carries a catalogue's payload. The export reads its own
//   copy of the clipboard's payload and store, so that the clipboard may change meanwhile.
class FolderActions : public QObject
{
    Q_OBJECT

public:
    // Installs the actions on tree, whose model is model, as the tree's child.
    FolderActions(DirView *tree, DirModel *model);

    // Makes the folder name in the current folder and makes it current; the reason it could
    // not, for the user, or empty.
    QString makeFolder(const QString &name);
    // Exports what the clipboard carries into the current folder, as Paste does.
    void paste();

private:
    void askForFolderName();
    void openInFileManager();
    QString currentFolder() const;
    void updatePaste();

    DirView *const tree;
    DirModel *const model;
    QAction *const pasteAction;
};

#endif
