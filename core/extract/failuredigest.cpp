/*
 * Tallies failures by exact reason text in show(), for remainder() to sum up after the last one.
 */
#include "failuredigest.h"

#include <QLocale>

FailureDigest::FailureDigest(int linesPerReason)
    : linesPerReason(linesPerReason)
{
}

bool FailureDigest::show(const QString &reason)
{
    // Returns before anything is tallied, so remainder() has no lines then.
    if (linesPerReason <= 0)
        return true;
    for (Reason &known : reasons) {
        // With linesPerReason 2, a third equal reason counts 3 and is hidden; remainder() reports
        // 1.
        if (known.text == reason)
            return ++known.count <= linesPerReason;
    }
    reasons.append({reason, 1});
    return true;
}

QStringList FailureDigest::remainder() const
{
    QStringList lines;
    for (const Reason &reason : reasons) {
        if (reason.count > linesPerReason) {
            lines.append(tr("… and %1 more: %2")
                             .arg(QLocale().toString(reason.count - linesPerReason), reason.text));
        }
    }
    return lines;
}
