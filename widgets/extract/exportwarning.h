#ifndef EXPORTWARNING_H
#define EXPORTWARNING_H

#include "exportoutcome.h"

#include <QCoreApplication>

class QWidget;

// The one warning after an export that did not export everything, shown over window without
// blocking: how far a cancelled export came, the first few names that failed and how many more,
// and why, grouped by reason. Every name and reason is in the box's details; names are elided
// in its text so that the box fits the screen whatever they are. An export that found the
// design store changed says only that, and that the catalogue has been reloaded; what failed
// under it is in the details.
class ExportWarning
{
    Q_DECLARE_TR_FUNCTIONS(ExportWarning)

public:
    static void show(QWidget *window, const ExportOutcome &outcome);
};

#endif
