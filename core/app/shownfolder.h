#ifndef SHOWNFOLDER_H
#define SHOWNFOLDER_H

#include <QString>

// A folder as the user reads it in messages and names: the home folder as "~".
class ShownFolder
{
public:
    static QString of(const QString &folder);
};

#endif
