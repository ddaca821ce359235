#ifndef EXPORTREPORT_H
#define EXPORTREPORT_H

#include "exportfailure.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

// The failures of an export in words, for the window's warning and the command line: the
// reasons grouped with how many share each, and every failure on a line of its own.
class ExportReport
{
    Q_DECLARE_TR_FUNCTIONS(ExportReport)

public:
    // One line per reason, in order of first occurrence: "312 items: No space left on device",
    // or the reason alone where one item has it.
    static QString reasonSummary(const QList<ExportFailure> &failures);
    // "name: reason", one failure a line, in the order given.
    static QString details(const QList<ExportFailure> &failures);
};

#endif
