#ifndef EXPORTPROGRESS_H
#define EXPORTPROGRESS_H

#include <QObject>
#include <QPointer>

class ExportJobBase;
class QProgressDialog;
class QWidget;

// Shows a running export over a window: once the export has run for half a second, a progress
// dialog with designs done of planned and Cancel (or Escape). Until the export ends the window
// takes no input from the user, so that no second drag can start, but it repaints, and it can
// still be closed, which cancels the export. (A window under a modal dialog could not be closed,
// so the dialog itself is not modal; the filter gives the window the same stillness.)
// Lives as long as the job it shows, as its child: a folder export's or an archive export's.
class ExportProgress : public QObject
{
    Q_OBJECT

public:
    ExportProgress(ExportJobBase *job, QWidget *window);
    ~ExportProgress() override;

protected:
    // Holds back the user's input to the window while the export runs.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showProgress(int done, int planned);

    QWidget *window;
    QPointer<QProgressDialog> dialog;
};

#endif
