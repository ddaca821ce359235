/*
 * Reads the whole input into memory before cutting it at the separator, so a failed read appends
 * nothing to items.
 */
#include "itemlist.h"

#include <QFile>

#include <cstdio>

bool ItemList::read(const QString &file, bool nul, QStringList &items, QString &problem)
{
    QFile input(file);
    const bool opened = file == QLatin1String("-")
        ? input.open(stdin, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)
        : input.open(QIODevice::ReadOnly);
    const QByteArray text = opened ? input.readAll() : QByteArray();
    if (!opened || input.error() != QFileDevice::NoError) {
        problem = tr("cannot read the items in %1: %2").arg(file, input.errorString());
        return false;
    }
    const char separator = nul ? '\0' : '\n';
    qsizetype start = 0;
    // A separator at the very end leaves start at the size and adds no item, while an empty line
    // between others does: "a\n\nb" gives "a", "" and "b".
    while (start < text.size()) {
        qsizetype end = text.indexOf(separator, start);
        if (end < 0)
            end = text.size();
        QByteArray item = text.mid(start, end - start);
        if (!nul && item.endsWith('\r'))
            item.chop(1);
        items.append(QString::fromUtf8(item));
        start = end + 1;
    }
    return true;
}
