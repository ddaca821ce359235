#ifndef EXPORTFAILURE_H
#define EXPORTFAILURE_H

#include <QString>

// A folder or design that an export could not write: its name as the payload gives it, and why,
// in the user's words ("No space left on device", "is a symbolic link").
struct ExportFailure
{
    QString name;
    QString reason;

    bool operator==(const ExportFailure &other) const
    {
        return name == other.name && reason == other.reason;
    }
};

#endif
