#ifndef ITEMLIST_H
#define ITEMLIST_H

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// The ITEMs that --items-from reads from a file, or from standard input for "-": one a line,
// as list prints them (a "\r" before a line's end is left out: list writes none); or, with
// nul, separated by NUL bytes, as list --null prints them. The last needs no end. The text is
// UTF-8, as list writes it.
class ItemList
{
    Q_DECLARE_TR_FUNCTIONS(ItemList)

public:
    // False, with problem saying why, when the file cannot be read.
    static bool read(const QString &file, bool nul, QStringList &items, QString &problem);
};

#endif
