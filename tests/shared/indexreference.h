#ifndef INDEXREFERENCE_H
#define INDEXREFERENCE_H

#include <QByteArray>
#include <QList>

// The records of a design index file, read plainly from its bytes and from nothing of the
// product's. The header is recordTotal and a value that must be 0 (any other value: no
// records); reading ends after recordTotal records, at a negative name length and at a record
// cut short. A record is listed only when it lies whole in the bytes.
//
// Each index record: three name fields (design, group, subgroup), each one ignored byte, a
// signed length byte and that many bytes; 16 reserved bytes; a 64-bit offset and a 32-bit
// record count, little-endian.
//
// A record's names point into the index bytes (QByteArray::fromRawData) and stay valid while
// those do: read this way, a fuzz input's records cost no allocation per name.
class IndexReference
{
public:
    struct Record
    {
        QByteArray design, group, subgroup;
        qint64 offset = -1;
        qint32 recordCount = 0;
        qsizetype fieldAt[3] = {}; // where the design's, group's and subgroup's fields start
        qsizetype reservedAt = 0;  // where the 16 reserved bytes start
    };

    static QList<Record> records(const QByteArray &index);
    static QList<Record> records(const char *data, qsizetype size);
};

#endif
