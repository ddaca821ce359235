#ifndef EXPORTNOTICE_H
#define EXPORTNOTICE_H

#include "exportoutcome.h"

#include <QFrame>
#include <QString>

class QLabel;

// The passive notice after an export that needs no warning: "Exported 220,000 designs to
// ~/Export", or how far a cancelled export came, with Open Folder for the destination. It is a
// frameless child laid over a view's bottom edge, in no layout, taking no focus, so that the
// window's own widgets stay as they are and typing goes on where it was; it goes by itself
// after Lifetime, and a newer notice over the same view replaces it.
class ExportNotice : public QFrame
{
    Q_OBJECT

public:
    static constexpr int Lifetime = 5000;

    // Shows the notice for outcome of an export into destination over over, a view's viewport;
    // no Open Folder without a destination.
    static ExportNotice *show(QWidget *over, const ExportOutcome &outcome,
                              const QString &destination);
    // The notice's words: the count in the user's locale, the destination with the home folder
    // as "~".
    static QString textFor(const ExportOutcome &outcome, const QString &destination);

    QString text() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ExportNotice(QWidget *over, const QString &text, const QString &destination);
    void place();

    QLabel *label;
};

#endif
