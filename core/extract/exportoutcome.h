#ifndef EXPORTOUTCOME_H
#define EXPORTOUTCOME_H

#include "exportfailure.h"

#include <QList>

// How an export ended: what failed, with reasons, how far it came when it was cancelled, how
// many files it left as they were (ExistingFiles::Skip: skipped is not failed), and
// whether the design store was found changed (before anything was written, or under the
// export: the designs whose records were read from the changed file failed).
struct ExportOutcome
{
    QList<ExportFailure> failures;
    int planned = 0;
    int exported = 0;
    int skipped = 0;
    bool cancelled = false;
    bool storeChanged = false;

    // Whether every folder and design was exported.
    bool exportedAll() const { return failures.isEmpty() && !cancelled && !storeChanged; }
};

#endif
