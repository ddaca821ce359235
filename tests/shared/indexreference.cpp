/*
 * Parses the index in one forward pass: a cursor starts after the 8-byte header and crosses three
 * names of varying length and a fixed 28-byte tail per record, with the bytes left checked before
 * each read.
 */
#include "indexreference.h"

#include <QtEndian>

#include <algorithm>

QList<IndexReference::Record> IndexReference::records(const QByteArray &index)
{
    return records(index.constData(), index.size());
}

QList<IndexReference::Record> IndexReference::records(const char *data, qsizetype size)
{
    QList<Record> records;
    const auto *bytes = reinterpret_cast<const uchar *>(data);
    if (size < 8 || qFromLittleEndian<qint32>(bytes + 4) != 0)
        return records;
    const qint32 recordTotal = qFromLittleEndian<qint32>(bytes);
    // The claimed total is capped by what the bytes can hold: 76 bytes reserve at most (76 - 8) /
    // 34 = 2 records, and a negative total reserves none.
    records.reserve(
        std::clamp<qsizetype>(recordTotal, 0, (size - 8) / 34)); // 34: the smallest record
    qsizetype at = 8;
    auto readName = [&](QByteArray &name, qsizetype &fieldAt) {
        // The first test keeps the length byte in bounds for the other two; on failure the cursor
        // stays put.
        if (size - at < 2 || qint8(bytes[at + 1]) < 0 || size - at < 2 + bytes[at + 1])
            return false;
        fieldAt = at;
        name = QByteArray::fromRawData(data + at + 2, bytes[at + 1]);
        at += 2 + bytes[at + 1];
        return true;
    };
    while (records.size() < recordTotal) {
        Record record;
        if (!readName(record.design, record.fieldAt[0])
            || !readName(record.group, record.fieldAt[1])
            || !readName(record.subgroup, record.fieldAt[2]) || size - at < 28) {
            break;
        }
        record.reservedAt = at;
        // The tail is 16 reserved bytes, 8 of offset and 4 of count, 28 in all.
        record.offset = qFromLittleEndian<qint64>(bytes + at + 16);
        record.recordCount = qFromLittleEndian<qint32>(bytes + at + 24);
        at += 28;
        records.append(record);
    }
    return records;
}
