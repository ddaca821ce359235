#ifndef CATALOGUEACTIONS_H
#define CATALOGUEACTIONS_H

#include "exportrequest.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class ExportRunner;
class QAction;
class QMimeData;
class VELKView;

// The catalogue's export actions, on the catalogue and in its context menu (ViewContextMenu),
// each acting on the selection:
// - "Export to…" (Ctrl+E) asks for a folder with a folder chooser that does not block,
//   starting at the last folder exported to (home when there is none), and exports there;
// - "Export to "FOLDER"" (Ctrl+Shift+E) exports to the last folder again; shown only while
//   there is one;
// - "Copy" (Ctrl+C) puts on the clipboard what a drag of the selection carries
//   (ExportMimeData offered as a copy): the payload and its store for our own folder trees,
//   the files for file managers, made only when one of them pastes, and the names of the
//   copied items, one a line, as text. The clipboard owns the data;
// - "Export as Archive…" (Ctrl+Alt+E) asks for an archive's name with a save dialog that does not block
//   (ArchiveChooser), starting at the last folder exported to, and exports into that archive
//   (ArchiveExportJob).
// All are enabled only while something is selected. Each export is the request a drop of the
// selection on that folder makes, run by the window's export runner, so that it writes what
// the drop writes, with the same progress, store check and warning; an export into a folder
// first asks about files there with other content (ExistingFilesQuestion). The folder chosen
// becomes the last folder exported to (LastExportFolder).
class CatalogueActions : public QObject
{
    Q_OBJECT

public:
    // Installs the actions on catalogue, as its child; exports run on runner.
    CatalogueActions(VELKView *catalogue, ExportRunner *runner);

    // Exports the selection to folder, as a drop of it on folder does, and remembers folder.
    void exportTo(const QString &folder);
    // Puts the selection on the clipboard, as Copy does.
    void copy();

    // Exports the selection into the archive, as it would export it to a folder.
    void exportAsArchive(const QString &archive);

private:
    // What a drag of the selection carries; none when nothing that can be dragged is
    // selected. names gets the names of the items it carries.
    std::unique_ptr<QMimeData> selectionData(QStringList *names = nullptr) const;
    // The request that a drop of the selection on destination makes; none without a selection.
    std::optional<ExportRequest> requestFor(const QString &destination) const;
    void chooseFolder();
    void chooseArchive();
    void exportToLastFolder();
    void updateActions();

    VELKView *const catalogue;
    ExportRunner *const runner;
    QAction *const exportToAction;
    QAction *const exportToLastAction;
    QAction *const copyAction;
    QAction *const exportArchiveAction;
};

#endif
