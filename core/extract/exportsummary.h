#ifndef EXPORTSUMMARY_H
#define EXPORTSUMMARY_H

#include <QCoreApplication>
#include <QLocale>
#include <QString>

// What an export did, in one line for a terminal, numbers as the locale writes them:
// "Exported 220,000 designs (1.2 GB) to out in 3.4 s", followed by "; 12 skipped, 3 failed"
// where any were (each count only where it is not 0).
class ExportSummary
{
    Q_DECLARE_TR_FUNCTIONS(ExportSummary)

public:
    int exported = 0;
    qint64 bytes = 0;
    int skipped = 0;
    int failed = 0;
    QString folder;
    qint64 milliseconds = 0;

    QString line(const QLocale &locale = QLocale()) const;
};

#endif
