#include "progressline.h"

QString ProgressLine::counted(int done, int planned)
{
    return tr("Exporting: %L1 of %Ln design(s)", nullptr, planned).arg(done);
}
