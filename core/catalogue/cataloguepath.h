#ifndef CATALOGUEPATH_H
#define CATALOGUEPATH_H

#include <QString>
#include <QStringList>

// A catalogue item as one line of text: "Group", "Group/Subgroup" or "Group/Subgroup/Design".
// In a name, a slash is written "\/" and a backslash "\\", so that every item can be written
// and read back; join() also writes what a terminal or a line reader would misread: a newline
// as "\n", a tab "\t", a carriage return "\r", an escape "\e" and every other character below
// U+0020, U+007F and U+0080 to U+009F as "\xHH". Every other character is written as it is.
//
// Reading (split) takes each of those escapes, "\xHH" of any two hex digits in either case,
// and "\*", "\?", "\[" and "\]" for the characters themselves, so that an item written for a
// pattern reads as the same item without one.
class CataloguePath
{
public:
    // Every name escaped, joined by "/": the form list prints.
    static QString join(const QStringList &names);
    // Only "\" and "/" escaped: the form list --null prints.
    static QString joinRaw(const QStringList &names);
    // The names of path; false when it is not such a path (a backslash before anything else,
    // more than three names). An empty path is a group without a name.
    static bool split(const QString &path, QStringList &names);

    // The name with every escape that join() writes.
    static QString escapedName(const QString &name);
    // Text for a terminal, such as a file's path: a backslash and the control characters
    // escaped as in a name, slashes kept.
    static QString escapedText(const QString &text);
    // The escape that starts at path[at], a backslash: the character it stands for, and how
    // many characters of path it takes; 0 when it is no escape.
    static qsizetype unescape(const QString &path, qsizetype at, QChar &character);

    static constexpr int MaxDepth = 3; // group, subgroup, design
};

#endif
