#ifndef PROGRESSLINE_H
#define PROGRESSLINE_H

#include <QCoreApplication>
#include <QString>

// The line that velk-export keeps rewriting on a terminal while an export runs, into folders or
// into an archive alike.
class ProgressLine
{
    Q_DECLARE_TR_FUNCTIONS(ProgressLine)

public:
    // "Exporting: done of planned designs", counted in the user's language by the designs
    // planned; while none is planned, that the plan is being made.
    static QString of(int done, int planned);
};

#endif
