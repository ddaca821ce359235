#ifndef EXPORTOUTCOME_H
#define EXPORTOUTCOME_H

#include "exportfailure.h"

#include <QList>

// How an export ended: what failed, with reasons, and how far it came when it was cancelled.
struct ExportOutcome
{
    QList<ExportFailure> failures;
    int planned = 0;
    int exported = 0;
    bool cancelled = false;
};

#endif
