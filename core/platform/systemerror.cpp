/*
 * Leaves the wording of an errno to Qt's own lookup.
 */
#include "systemerror.h"

#include <QtGlobal>

QString SystemError::text(int error)
{
    return qt_error_string(error);
}
