#ifndef MLTREFERENCE_H
#define MLTREFERENCE_H

#include "storewriter.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The .mlt bytes that component records must become, worked out plainly from the format and
// from nothing of the product's: a 4-byte zero header, then one 12-byte entry per distinct
// record in order of first occurrence. An entry is the low 16 bits of valueA, valueB, valueC,
// valueD, 1 and extraValue (0 for a record of any kind but 1), each little-endian.
class MltReference
{
public:
    // The component records that lie whole in data, read one by one from its start: at most
    // recordCount of them, stopping where the data ends inside a record.
    struct Records
    {
        QList<ComponentRecord> records;
        qint64 endPosition = 0; // just after the last whole record, or the data's end when cut
        bool complete = true;   // recordCount whole records were there
    };

    static QByteArray entryOf(const ComponentRecord &record);

    // The whole .mlt file of records; each repeat of an earlier entry is left out.
    static QByteArray mltOf(const QList<ComponentRecord> &records);

    static Records recordsIn(const char *data, qint64 size, qint32 recordCount);

    // What is wrong with bytes as any .mlt file, or an empty string: its length is 4 + 12n,
    // the header is zero, every entry holds 01 00 at bytes 8-9 and no entry is repeated.
    static QString fault(const QByteArray &mlt);
};

#endif
