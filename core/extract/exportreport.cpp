/*
 * Turns a list of failures into lines of text, either grouped by reason or one for each failure.
 */
#include "exportreport.h"

#include <QHash>
#include <QStringList>

QString ExportReport::reasonSummary(const QList<ExportFailure> &failures)
{
    QStringList reasons;
    QHash<QString, int> counts;
    for (const ExportFailure &failure : failures) {
        // The count starts at 0 when first looked up, so a reason is appended once; the list keeps
        // the order, which a QHash does not.
        if (counts[failure.reason]++ == 0)
            reasons.append(failure.reason);
    }
    QStringList lines;
    for (const QString &reason : reasons) {
        const int count = counts.value(reason);
        // The reason goes in last, so a "%1" inside it stays as it is.
        lines.append(count == 1 ? reason : tr("%L1 items: %2").arg(count).arg(reason));
    }
    return lines.join(QLatin1Char('\n'));
}

QString ExportReport::details(const QList<ExportFailure> &failures)
{
    QStringList lines;
    lines.reserve(failures.size());
    for (const ExportFailure &failure : failures)
        lines.append(failure.name + QStringLiteral(": ") + failure.reason);
    return lines.join(QLatin1Char('\n'));
}
