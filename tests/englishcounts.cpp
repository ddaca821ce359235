// Each test program has the English forms of counts installed before its first test, as both
// programs have them under the user's language: the code's own text leaves them open ("%n
// design(s)").
#include "translations.h"

#include <QCoreApplication>

namespace {

void installEnglishCounts()
{
    Translations::installEnglishCounts();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installEnglishCounts)
