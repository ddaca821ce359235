/*
 * Turns the catalogue's selection into exports and clipboard data. The constructor hangs four
 * actions on the view and its context menu. Both folder actions end in exportTo() and the archive
 * action in exportAsArchive(); these ask requestFor() for a request and hand it to the runner.
 * requestFor() and copy() both draw on selectionData(), so an export and a copy take the same
 * items. Nothing is kept between calls but the actions' state, which updateActions() derives
 * afresh from the selection and the last export folder.
 */
#include "catalogueactions.h"

#include "archivechooser.h"
#include "dragpayload.h"
#include "dragstore.h"
#include "existingfilesquestion.h"
#include "exportmimedata.h"
#include "exportrequest.h"
#include "exportrunner.h"
#include "lastexportfolder.h"
#include "velkview.h"
#include "viewcontextmenu.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMimeData>

#include <memory>
#include <optional>
#include <utility>

namespace {

// A folder as the user reads it: home as "~".
QString shownFolder(const QString &folder)
{
    const QString home = QDir::homePath();
    if (folder == home)
        return QStringLiteral("~");
    // The slash keeps a neighbour of home from passing as a folder inside it: with home
    // "/home/me", "/home/me/velk" becomes "~/velk", while "/home/mel" stays whole. mid() starts at
    // the slash, so the separator after "~" comes from the folder itself.
    if (folder.startsWith(home + QLatin1Char('/')))
        return QStringLiteral("~") + QDir::toNativeSeparators(folder.mid(home.size()));
    return QDir::toNativeSeparators(folder);
}

} // namespace

CatalogueActions::CatalogueActions(VELKView *catalogue, ExportRunner *runner)
    : QObject(catalogue)
    , catalogue(catalogue)
    , runner(runner)
    , exportToAction(new QAction(tr("Export to…"), this))
    , exportToLastAction(new QAction(this))
    , copyAction(new QAction(tr("Copy"), this))
    , exportArchiveAction(new QAction(tr("Export as Archive…"), this))
{
    exportToAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    exportToLastAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    exportArchiveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E));
    copyAction->setShortcut(QKeySequence::Copy);
    // With this context the shortcuts work only while the focus is in the catalogue or a child of
    // it, and a shortcut needs its action added to a widget to work at all.
    for (QAction *action : {exportToAction, exportToLastAction, exportArchiveAction, copyAction}) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        catalogue->addAction(action);
    }
    connect(exportToAction, &QAction::triggered, this, &CatalogueActions::chooseFolder);
    connect(exportToLastAction, &QAction::triggered, this, &CatalogueActions::exportToLastFolder);
    connect(copyAction, &QAction::triggered, this, &CatalogueActions::copy);
    connect(exportArchiveAction, &QAction::triggered, this, &CatalogueActions::chooseArchive);
    auto *menu =
        new ViewContextMenu(catalogue,
                            {exportToAction, exportToLastAction, exportArchiveAction, copyAction});
    // The last folder may have gone since the selection last changed.
    connect(menu, &ViewContextMenu::aboutToShow, this, &CatalogueActions::updateActions);
    // A tree widget keeps its one model, and with it its selection model.
    connect(catalogue->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CatalogueActions::updateActions);
    // No signal has come yet, and the last-folder action has no text until this runs.
    updateActions();
}

// The indexes a drag of the selection takes: selected, shown, and draggable.
std::unique_ptr<QMimeData> CatalogueActions::selectionData(QStringList *names) const
{
    // A selected row can be hidden or not draggable, so this list may come out empty although the
    // selection model reports a selection.
    QModelIndexList indexes;
    const QModelIndexList selected = catalogue->selectionModel()->selectedIndexes();
    for (const QModelIndex &index : selected) {
        if (!catalogue->isRowHidden(index.row(), index.parent())
            && index.flags().testFlag(Qt::ItemIsDragEnabled))
            indexes.append(index);
    }
    if (indexes.isEmpty())
        return {};
    // mimeData() hands over a new object that the caller must delete. Data without the payload
    // format is treated like an empty selection.
    std::unique_ptr<QMimeData> data(catalogue->model()->mimeData(indexes));
    if (!data || !data->hasFormat(DragPayload::mimeType))
        return {};
    // Filled only once the data is known to be usable, so the caller's list stays untouched when
    // nothing is returned.
    if (names) {
        for (const QModelIndex &index : std::as_const(indexes))
            names->append(index.data().toString());
    }
    return data;
}

std::optional<ExportRequest> CatalogueActions::requestFor(const QString &destination) const
{
    const std::unique_ptr<QMimeData> data = selectionData();
    if (!data)
        return std::nullopt;
    // The store snapshot that travels with the data wins; the store loaded in the catalogue stands
    // in only when the data has none.
    const std::optional<StoreSnapshot> dragged = DragStore::of(data.get());
    return ExportRequest(dragged ? *dragged : catalogue->loadedStore(),
                         data->data(DragPayload::mimeType), destination);
}

void CatalogueActions::exportTo(const QString &folder)
{
    // Built before the folder is remembered: with nothing to export, the last folder stays as it
    // was.
    const std::optional<ExportRequest> request = requestFor(folder);
    if (!request)
        return;
    // Remembered before the question is asked, so the folder counts as the last one even if the
    // question ends without an answer. The selection has not changed, so no signal would refresh
    // the last-folder action; hence the direct call.
    LastExportFolder::remember(folder);
    updateActions();
    // What runs is the request the question gives back, not the one passed in; without one,
    // nothing is exported.
    if (const std::optional<ExportRequest> answered =
            ExistingFilesQuestion::ask(catalogue->window(), *request)) {
        runner->run(*answered);
    }
}

// An archive is written whole under a new name: there is no file in it to ask about.
void CatalogueActions::exportAsArchive(const QString &archive)
{
    // The archive's folder is not remembered here, so the last-folder action keeps its target.
    if (const std::optional<ExportRequest> request = requestFor(archive))
        runner->runIntoArchive(*request);
}

// Without a drag-out exporter the catalogue's data offers no files, and the names are set as
// the data's text.
void CatalogueActions::copy()
{
    QStringList names;
    std::unique_ptr<QMimeData> data = selectionData(&names);
    if (!data)
        return;
    const QString text = names.join(QLatin1Char('\n'));
    // The cast only looks at the object; data keeps owning it until release() below, on either
    // branch.
    if (auto *copied = qobject_cast<ExportMimeData *>(data.get()))
        copied->offerAsCopy(text);
    else
        data->setText(text);
    QGuiApplication::clipboard()->setMimeData(data.release());
}

void CatalogueActions::chooseFolder()
{
    // Only spares the user a pointless chooser. Whether anything can be exported is decided in
    // exportTo(), which reads the selection when the folder arrives, not when the chooser opens.
    if (catalogue->selectionModel()->selectedIndexes().isEmpty())
        return;
    const QString last = LastExportFolder::path();
    auto *dialog = new QFileDialog(catalogue->window(), tr("Export to"),
                                   last.isEmpty() ? QDir::homePath() : last);
    dialog->setObjectName(QStringLiteral("exportFolderChooser"));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLabelText(QFileDialog::Accept, tr("Export"));
    // open() returns at once and no member holds the dialog, so it has to delete itself.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Exported once the chooser has closed, so that the export's progress shows over the
    // window alone.
    connect(dialog, &QFileDialog::fileSelected, this, &CatalogueActions::exportTo,
            Qt::QueuedConnection);
    dialog->open();
}

void CatalogueActions::chooseArchive()
{
    if (catalogue->selectionModel()->selectedIndexes().isEmpty())
        return;
    const QString last = LastExportFolder::path();
    auto *chooser = new ArchiveChooser(catalogue->window(),
                                       last.isEmpty() ? QDir::homePath() : last);
    // Exported once the chooser has closed, so that the export's progress shows over the
    // window alone.
    connect(chooser, &ArchiveChooser::chosen, this, &CatalogueActions::exportAsArchive,
            Qt::QueuedConnection);
    chooser->open();
}

void CatalogueActions::exportToLastFolder()
{
    // Looked up at each use, as the folder may have gone since the action was last enabled; an
    // empty path means there is none.
    const QString last = LastExportFolder::path();
    if (!last.isEmpty())
        exportTo(last);
}

void CatalogueActions::updateActions()
{
    // Tests for a bare selection, which is cheaper but looser than selectionData(): hidden or
    // undraggable rows count here too, and an export of those alone ends without a request.
    const bool selection = catalogue->selectionModel()->hasSelection();
    const QString last = LastExportFolder::path();
    exportToAction->setEnabled(selection);
    copyAction->setEnabled(selection);
    exportArchiveAction->setEnabled(selection);
    // With no last folder the text names an empty one, which is never seen because the action is
    // hidden by the next line.
    exportToLastAction->setText(tr("Export to \"%1\"").arg(shownFolder(last)));
    exportToLastAction->setVisible(!last.isEmpty());
    exportToLastAction->setEnabled(selection && !last.isEmpty());
}
