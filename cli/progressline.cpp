#include "progressline.h"

QString ProgressLine::of(int done, int planned)
{
    // Nothing is planned until the plan is made.
    if (planned == 0)
        return tr("Exporting: planning…");
    return tr("Exporting: %L1 of %Ln design(s)", nullptr, planned).arg(done);
}
