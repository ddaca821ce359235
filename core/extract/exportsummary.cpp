/*
 * Builds the one-line result of an export from the public fields, which the caller fills in first.
 */
#include "exportsummary.h"

#include <QStringList>

QString ExportSummary::line(const QLocale &locale) const
{
    // The outer arg() fills all four places in one pass, so a folder named "%1" is not expanded.
    // 3400 milliseconds become 3.4.
    QString text = tr("Exported %1 (%2) to %3 in %4 s")
                       .arg(tr("%1 design(s)", nullptr, exported).arg(locale.toString(exported)),
                            locale.formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat), folder,
                            locale.toString(double(milliseconds) / 1000.0, 'f', 1));
    QStringList others;
    if (skipped > 0)
        others.append(tr("%1 skipped").arg(locale.toString(skipped)));
    if (failed > 0)
        others.append(tr("%1 failed").arg(locale.toString(failed)));
    if (!others.isEmpty())
        text += QStringLiteral("; ") + others.join(QStringLiteral(", "));
    return text;
}
