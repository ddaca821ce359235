#ifndef SYSTEMERROR_H
#define SYSTEMERROR_H

#include <QString>

// The reason text of an errno, for the user, as the system words it in the user's language
// ("No space left on device").
class SystemError
{
public:
    static QString text(int error);
};

#endif
