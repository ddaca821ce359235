/*
 * Gives the folder tree its New Folder, Open in File Manager and Paste actions, by shortcut and by
 * context menu. Each reads the tree's current index at the moment it runs, so no folder is stored
 * here. Making a folder moves that index to the new one, which the next action then works on.
 * Paste does no export itself but hands the data to the tree, and its enabled state follows the
 * clipboard.
 */
#include "folderactions.h"

#include "dirmodel.h"
#include "dirview.h"
#include "dragpayload.h"
#include "dragstore.h"
#include "filedescriptor.h"
#include "systemerror.h"
#include "viewcontextmenu.h"

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

FolderActions::FolderActions(DirView *tree, DirModel *model)
    : QObject(tree)
    , tree(tree)
    , model(model)
    , pasteAction(new QAction(tr("Paste"), this))
{
    auto *newFolder = new QAction(tr("New Folder…"), this);
    newFolder->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    // The shortcut works while the tree or a child of it has the focus, and for that the action
    // must also be added to the tree.
    newFolder->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    tree->addAction(newFolder);
    connect(newFolder, &QAction::triggered, this, &FolderActions::askForFolderName);
    auto *open = new QAction(tr("Open in File Manager"), this);
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_O));
    open->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    tree->addAction(open);
    connect(open, &QAction::triggered, this, &FolderActions::openInFileManager);
    pasteAction->setShortcut(QKeySequence::Paste);
    pasteAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    tree->addAction(pasteAction);
    connect(pasteAction, &QAction::triggered, this, &FolderActions::paste);
    auto *menu = new ViewContextMenu(tree, {newFolder, open, pasteAction});
    connect(menu, &ViewContextMenu::aboutToShow, this, &FolderActions::updatePaste);
    // Queued: asking another program what its clipboard holds takes a round trip to it, which
    // belongs after the window system's event that told of the change.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            &FolderActions::updatePaste, Qt::QueuedConnection);
    // dataChanged() tells of later changes alone, so what the clipboard holds already is looked at
    // here.
    updatePaste();
}

// Made relative to the current folder opened as it is, and never through a symbolic link
// where the folder's name was.
QString FolderActions::makeFolder(const QString &name)
{
    // Returns an empty string on success, otherwise the message to show.
    const QString parent = currentFolder();
    if (parent.isEmpty())
        return tr("There is no folder to make it in.");
    // mkdirat() would take "a/b" as a path into another folder, and a null character would end the
    // name early, making "a" out of "a", null, "b".
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('/')) || name.contains(QChar::Null))
        return tr("\"%1\" cannot be the name of a folder.").arg(name);
    const FileDescriptor folder(::open(QFile::encodeName(parent).constData(),
                                       O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder)
        return tr("%1: %2").arg(QDir::toNativeSeparators(parent), SystemError::text(errno));
    // The process's umask takes its bits from 0777: a umask of 022 gives 0755. A symbolic link
    // already under this name counts as existing and is not followed.
    if (::mkdirat(folder.get(), QFile::encodeName(name).constData(), 0777) != 0) {
        // Kept at once, because the calls that build the message may overwrite errno.
        const int error = errno;
        if (error == EEXIST)
            return tr("\"%1\" is already there.").arg(name);
        return tr("%1: %2").arg(name, SystemError::text(error));
    }
    const QModelIndex made = model->index(parent + QLatin1Char('/') + name);
    tree->setCurrentIndex(made);
    tree->scrollTo(made);
    return {};
}

void FolderActions::askForFolderName()
{
    if (currentFolder().isEmpty())
        return;
    auto *dialog = new QInputDialog(tree->window());
    dialog->setObjectName(QStringLiteral("newFolderDialog"));
    dialog->setWindowTitle(tr("New Folder"));
    dialog->setLabelText(
        tr("Name of the new folder in %1:").arg(QDir::toNativeSeparators(currentFolder())));
    dialog->setTextValue(tr("New Folder"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Sent when the dialog is accepted, so a cancel makes nothing. The warning is parented to the
    // tree's window, since the dialog deletes itself on closing.
    connect(dialog, &QInputDialog::textValueSelected, this, [this](const QString &name) {
        const QString problem = makeFolder(name);
        if (problem.isEmpty())
            return;
        auto *message = new QMessageBox(QMessageBox::Warning, tr("New Folder"), problem,
                                        QMessageBox::Ok, tree->window());
        message->setAttribute(Qt::WA_DeleteOnClose);
        message->open();
    });
    dialog->open();
}

void FolderActions::openInFileManager()
{
    const QString folder = currentFolder();
    if (!folder.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void FolderActions::paste()
{
    const QMimeData *clipboard = QGuiApplication::clipboard()->mimeData();
    const QModelIndex folder = tree->currentIndex();
    if (!clipboard || !clipboard->hasFormat(DragPayload::mimeType) || !folder.isValid())
        return;
    // The clipboard owns its data and may replace it once events are processed, which an export
    // that asks or shows progress does. The export therefore reads a local copy, holding just
    // these two formats; the store's may be absent.
    QMimeData copied;
    for (const QString &format : {DragPayload::mimeType, DragStore::mimeType}) {
        if (clipboard->hasFormat(format))
            copied.setData(format, clipboard->data(format));
    }
    tree->exportInto(&copied, folder);
}

void FolderActions::updatePaste()
{
    // Looks at the clipboard alone; whether there is a current folder is checked by paste().
    const QMimeData *clipboard = QGuiApplication::clipboard()->mimeData();
    pasteAction->setEnabled(clipboard && clipboard->hasFormat(DragPayload::mimeType));
}

QString FolderActions::currentFolder() const
{
    // An empty string stands for no current folder, and the callers test for it before acting.
    const QModelIndex current = tree->currentIndex();
    return current.isValid() ? model->filePath(current) : QString();
}
