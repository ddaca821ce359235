/*
 * Lays a short-lived message over the bottom of a widget to tell how an export ended. show()
 * clears earlier notices, has textFor() word the outcome and builds the frame, which then looks
 * after itself: a timer deletes it, and an event filter on the widget below has place() run again
 * at each resize.
 */
#include "exportnotice.h"

#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

namespace {

QString designs(int count)
{
    return ExportNotice::tr("%1 design(s)", nullptr, count).arg(QLocale().toString(count));
}

// The home folder shows as "~", as shells and file managers show it.
QString shown(const QString &folder)
{
    // With the home folder /home/ann, "/home/ann/Export" shows as "~/Export", while "/home/anna"
    // stays whole, since the prefix is compared with its slash. cleanPath() drops a trailing
    // slash, so "/home/ann/" is still "~".
    const QString home = QDir::homePath();
    const QString path = QDir::cleanPath(folder);
    if (path == home)
        return QStringLiteral("~");
    if (path.startsWith(home + QLatin1Char('/')))
        return QStringLiteral("~") + QDir::toNativeSeparators(path.mid(home.size()));
    return QDir::toNativeSeparators(path);
}

} // namespace

ExportNotice *ExportNotice::show(QWidget *over, const ExportOutcome &outcome,
                                 const QString &destination)
{
    for (ExportNotice *older : over->findChildren<ExportNotice *>(Qt::FindDirectChildrenOnly))
        delete older;
    auto *notice = new ExportNotice(over, textFor(outcome, destination), destination);
    // Qualified because the static show() of this class hides the one inherited from QWidget.
    notice->QWidget::show();
    notice->raise();
    return notice;
}

QString ExportNotice::textFor(const ExportOutcome &outcome, const QString &destination)
{
    if (outcome.cancelled) {
        return tr("Export cancelled: %1 of %2 exported")
            .arg(QLocale().toString(outcome.exported), designs(outcome.planned));
    }
    return tr("Exported %1 to %2").arg(designs(outcome.exported), shown(destination));
}

QString ExportNotice::text() const
{
    return label->text();
}

ExportNotice::ExportNotice(QWidget *over, const QString &text, const QString &destination)
    : QFrame(over)
    , label(new QLabel(text, this))
{
    setFrameShape(QFrame::StyledPanel);
    // A child widget paints no background of its own by default, and the rows below would show
    // through the text.
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(label);
    if (!destination.isEmpty()) {
        auto *open = new QPushButton(tr("Open Folder"), this);
        open->setFocusPolicy(Qt::NoFocus);
        connect(open, &QPushButton::clicked, this,
                [destination] { QDesktopServices::openUrl(QUrl::fromLocalFile(destination)); });
        layout->addWidget(open);
    }
    // The timer is bound to this object, so a notice deleted earlier by a newer one leaves no call
    // behind.
    QTimer::singleShot(Lifetime, this, &QObject::deleteLater);
    over->installEventFilter(this);
    place();
}

// Keeps the notice at the bottom of the view as the view is resized.
bool ExportNotice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        place();
    return QFrame::eventFilter(watched, event);
}

void ExportNotice::place()
{
    constexpr int Margin = 6;
    const QWidget *over = parentWidget();
    // Over a view of 300 by 200, a hint of 400 by 40 is cut to 288 by 40 and placed at 6, 154.
    const QSize size = sizeHint().boundedTo(over->size() - QSize(2 * Margin, 2 * Margin));
    resize(size);
    move((over->width() - size.width()) / 2, over->height() - size.height() - Margin);
}
