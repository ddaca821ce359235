#ifndef EXPORTWARNING_H
#define EXPORTWARNING_H

#include "exportoutcome.h"

#include <QCoreApplication>

class QWidget;

// The one warning after an export in which something failed or that found the design store
// changed, shown over window without blocking: how far it came when it was also cancelled, the first few names that failed and how many more,
// and why, grouped by reason. Every name and reason is in the box's details; names are elided
// in its text so that the box fits the screen whatever they are. An export that found the
// design store changed says only that, and that the catalogue has been reloaded; what failed
// under it is in the details.
class ExportWarning
{
    Q_DECLARE_TR_FUNCTIONS(ExportWarning)

public:
    // Whether outcome is warned of: a cancel alone is not a fault, and is told by a notice.
    static bool isCalledFor(const ExportOutcome &outcome);
    static void show(QWidget *window, const ExportOutcome &outcome);
};

#endif
