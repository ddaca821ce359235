/*
 * Turns an export's outcome into one warning box: a cancellation line and the first failed names
 * as its text, with reasons and details from ExportReport when anything failed.
 */
#include "exportwarning.h"

#include "exportreport.h"

#include <QFontMetrics>
#include <QMessageBox>
#include <QStringList>

void ExportWarning::show(QWidget *window, const ExportOutcome &outcome)
{
    constexpr int Shown = 5;
    constexpr int NameWidthInCharacters = 60;
    const QList<ExportFailure> &failures = outcome.failures;
    QStringList lines;
    if (outcome.cancelled) {
        lines.append(tr("The export was cancelled: %1 of %2 designs were exported.")
                         .arg(outcome.exported)
                         .arg(outcome.planned));
    }
    if (!failures.isEmpty()) {
        lines.append(failures.size() == 1
                         ? tr("Could not export this item:")
                         : tr("Could not export these %1 items:").arg(failures.size()));
    }
    // The window's font is read here, so window must not be null.
    const QFontMetrics metrics(window->font());
    const int nameWidth = metrics.averageCharWidth() * NameWidthInCharacters;
    // With 7 failures, the first 5 names are listed and the line after them counts 2 more.
    for (const ExportFailure &failure : failures.mid(0, Shown)) {
        const QString name = failure.name.isEmpty() ? tr("(unnamed)") : failure.name;
        lines.append(metrics.elidedText(name, Qt::ElideMiddle, nameWidth));
    }
    if (failures.size() > Shown)
        lines.append(tr("and %1 more.").arg(failures.size() - Shown));

    auto *box = new QMessageBox(QMessageBox::Warning, tr("VELK Extractor"),
                                lines.join(QLatin1Char('\n')), QMessageBox::Ok, window);
    // open() returns at once, so the box outlives this method and deletes itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (!failures.isEmpty()) {
        box->setInformativeText(ExportReport::reasonSummary(failures));
        box->setDetailedText(ExportReport::details(failures));
    }
    box->open();
}
