#ifndef CATALOGUEPATH_H
#define CATALOGUEPATH_H

#include <QString>
#include <QStringList>

// A catalogue item as one line of text: "Group", "Group/Subgroup" or "Group/Subgroup/Design",
// where a slash inside a name is written "\/" and a backslash "\\", so that every name, and so
// every item, can be written and read back.
class CataloguePath
{
public:
    static QString join(const QStringList &names);
    // The names of path; false when it is not a path that join() writes (a backslash before
    // anything but "/" or "\", more than three names). An empty path is a group without a name.
    static bool split(const QString &path, QStringList &names);
};

#endif
