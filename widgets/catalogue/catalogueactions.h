#ifndef CATALOGUEACTIONS_H
#define CATALOGUEACTIONS_H

#include "exportrequest.h"

#include <QObject>
#include <QString>

#include <optional>

class ExportRunner;
class QAction;
class VELKView;

// The catalogue's export actions, on the catalogue and in its context menu (ViewContextMenu),
// each acting on the selection:
// - "Export to…" (Ctrl+E) asks for a folder with a folder chooser that does not block,
//   starting at the last folder exported to (home when there is none), and exports there;
// - "Export to "FOLDER"" (Ctrl+Shift+E) exports to the last folder again; shown only while
//   there is one.
// - "Export as Archive…" asks for an archive's name with a save dialog that does not block
//   (ArchiveChooser), starting at the last folder exported to, and exports into that archive
//   (ArchiveExportJob).
// All are enabled only while something is selected. Each export is the request a drop of the
// selection on that folder makes, run by the window's export runner, so that it writes what
// the drop writes, with the same progress, store check and warning. The folder chosen becomes
// the last folder exported to (LastExportFolder).
class CatalogueActions : public QObject
{
    Q_OBJECT

public:
    // Installs the actions on catalogue, as its child; exports run on runner.
    CatalogueActions(VELKView *catalogue, ExportRunner *runner);

    // Exports the selection to folder, as a drop of it on folder does, and remembers folder.
    void exportTo(const QString &folder);

    // Exports the selection into the archive, as it would export it to a folder.
    void exportAsArchive(const QString &archive);

private:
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
    QAction *const exportArchiveAction;
};

#endif
