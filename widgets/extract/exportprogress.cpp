/*
 * Shows a job's progress in a dialog and holds back input to the window for as long as the object
 * lives. The job's progressed() signal drives the dialog, the dialog's canceled() goes back to the
 * job, and a filter on the whole application sorts out the window's input events.
 */
#include "exportprogress.h"

#include "exportjobbase.h"

#include <QApplication>
#include <QEvent>
#include <QProgressDialog>

namespace {

constexpr int ShowAfterMs = 500;

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

} // namespace

ExportProgress::ExportProgress(ExportJobBase *job, QWidget *window)
    : QObject(job)
    , window(window)
{
    dialog = new QProgressDialog(tr("Exporting designs…"), tr("Cancel"), 0, 0, window);
    dialog->setWindowTitle(tr("VELK Extractor"));
    dialog->setMinimumDuration(ShowAfterMs);
    // Without these two the dialog would reset and hide itself on reaching its maximum; here it
    // stays until the destructor deletes it.
    dialog->setAutoReset(false);
    dialog->setAutoClose(false);
    dialog->setValue(0); // starts the half second after which the dialog shows itself
    qApp->installEventFilter(this);
    connect(dialog, &QProgressDialog::canceled, job, &ExportJobBase::cancel);
    connect(job, &ExportJobBase::progressed, this, &ExportProgress::showProgress);
}

void ExportProgress::showProgress(int done, int planned)
{
    dialog->setMaximum(planned);
    dialog->setValue(done);
    dialog->setLabelText(tr("Exporting designs: %L1 of %L2").arg(done).arg(planned));
}

ExportProgress::~ExportProgress()
{
    // The window owns the dialog too. If the window went first, the QPointer is null and this does
    // nothing.
    delete dialog;
}

bool ExportProgress::eventFilter(QObject *watched, QEvent *event)
{
    // The dialog is a window of its own, so its Cancel button still gets clicks. Close and paint
    // events are not in the list and pass.
    if (isUserInput(event->type()) && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == window) {
        return true;
    }
    return QObject::eventFilter(watched, event);
}
