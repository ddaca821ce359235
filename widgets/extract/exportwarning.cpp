#include "exportwarning.h"

#include "exportreport.h"

#include <QFontMetrics>
#include <QMessageBox>
#include <QStringList>

namespace {

// Eliding lays the whole text out, and the details' text box does too, so time grows with the
// length of a name. Only a few dozen characters of each end show in the box's text, so names
// are cut to their ends before eliding; the details give each name whole up to
// DetailsNameLimit characters (a name renamed to the rename editor's 32,767 fits), and its two
// ends around "…" beyond that.
constexpr qsizetype ElideInputLimit = 512;
constexpr qsizetype DetailsNameLimit = 32767;

QString ends(const QString &name, qsizetype limit)
{
    if (name.size() <= limit)
        return name;
    return name.left(limit / 2) + QChar(0x2026) + name.right(limit / 2);
}

} // namespace

bool ExportWarning::isCalledFor(const ExportOutcome &outcome)
{
    return !outcome.failures.isEmpty() || outcome.storeChanged;
}

void ExportWarning::show(QWidget *window, const ExportOutcome &outcome)
{
    constexpr int Shown = 5;
    constexpr int NameWidthInCharacters = 60;
    const QList<ExportFailure> &failures = outcome.failures;
    QStringList lines;
    if (outcome.storeChanged) {
        lines.append(tr("The design store changed since it was read; the catalogue has been "
                        "reloaded. Drag the designs again."));
    } else {
        if (outcome.cancelled) {
            lines.append(tr("The export was cancelled: %L1 of %Ln design(s) were exported.",
                            nullptr, outcome.planned)
                             .arg(outcome.exported));
        }
        if (!failures.isEmpty()) {
            lines.append(failures.size() == 1
                             ? tr("Could not export this item:")
                             : tr("Could not export these %L1 items:").arg(failures.size()));
        }
        const QFontMetrics metrics(window->font());
        const int nameWidth = metrics.averageCharWidth() * NameWidthInCharacters;
        for (const ExportFailure &failure : failures.mid(0, Shown)) {
            const QString name = failure.name.isEmpty() ? tr("(unnamed)") : failure.name;
            lines.append(
                metrics.elidedText(ends(name, ElideInputLimit), Qt::ElideMiddle, nameWidth));
        }
        if (failures.size() > Shown)
            lines.append(tr("and %L1 more.").arg(failures.size() - Shown));
    }

    auto *box = new QMessageBox(QMessageBox::Warning, tr("VELK Extractor"),
                                lines.join(QLatin1Char('\n')), QMessageBox::Ok, window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (!failures.isEmpty()) {
        if (!outcome.storeChanged)
            box->setInformativeText(ExportReport::reasonSummary(failures));
        QList<ExportFailure> listed = failures;
        for (ExportFailure &failure : listed)
            failure.name = ends(failure.name, DetailsNameLimit);
        box->setDetailedText(ExportReport::details(listed));
    }
    box->open();
}
