#ifndef EXPORTRUNNER_H
#define EXPORTRUNNER_H

#include "exportoutcome.h"
#include "exportrequest.h"

#include <QObject>
#include <QStringList>

class QWidget;

// Runs exports for a window, one at a time, each to its end: makes the job (ExportJob, or
// ArchiveExportJob for an export into an archive), shows its progress over the window
// (ExportProgress), and, when something failed or the store had changed, the one warning
// (ExportWarning). An export that ends without a warning (done, or
// cancelled) is announced by exportEnded() for the notice over the folder tree, and, when it
// took LongExportMs or more (or what setLongExportMs() set) while the window was not the
// active one, told to the desktop too (DesktopNotification). An export that found the design
// store changed announces storeChanged(), so that whoever shows the catalogue loads it again:
// before the warning, which says the catalogue has been reloaded, for a drop; after the
// answer, for a drag target that waits for it within the catalogue's own drag. finished() then
// tells how it ended.
//
// The window makes one runner and hands it to everything that exports: the folder tree's
// drops (DirModel) and the drag into other programs (ExportMimeData).
class ExportRunner : public QObject
{
    Q_OBJECT

public:
    // Shows progress and warnings over window, and lives as its child.
    explicit ExportRunner(QWidget *window);
    ~ExportRunner() override;

    // A drop's export.
    ExportOutcome run(const ExportRequest &request);
    // The export into the archive that the request's destination names.
    ExportOutcome runIntoArchive(const ExportRequest &request);
    // The export that a drag target asks for: the paths of what it made directly in the
    // request's destination, in payload order.
    QStringList runForDragTarget(const ExportRequest &request);
    // A drop that cannot even begin to export, for why: warned of as an export that failed so.
    void refuse(const ExportFailure &why);

    // An export this long ends with a desktop notification when the user is elsewhere.
    static constexpr qint64 LongExportMs = 10000;
    // How long an export must take for that, LongExportMs unless set.
    void setLongExportMs(qint64 ms);

signals:
    void storeChanged();
    // An export that ended without a warning: a drop's into destination, with the paths of
    // what it made directly there; a drag target's cancel with no destination, its folder
    // being the tool's own.
    void exportEnded(const QString &destination, const QStringList &made,
                     const ExportOutcome &outcome);
    void finished(const ExportOutcome &outcome);

private:
    enum class Reload { BeforeWarning, AfterAnswer };

    ExportOutcome runJob(const ExportRequest &request, Reload reload, QStringList *made);
    void end(const ExportOutcome &outcome, Reload reload);
    void announce(const QString &destination, const QStringList &made, const ExportOutcome &outcome,
                  qint64 tookMs);

    QWidget *const window;
    qint64 longExportMs = LongExportMs;
};

#endif
