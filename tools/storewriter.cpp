/*
 * Builds the two files of a design store in memory and writes them to disk only on request. Adding
 * a design appends its records to the data buffer, then files an index record with the offset
 * where they begin. The index header is put in front when the index bytes are asked for, so totals
 * set after the designs still count. Numbers are little-endian throughout.
 */
#include "storewriter.h"

#include "storelayout.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QIODevice>

namespace {

// A name field: one byte that readers ignore, a signed length byte, then the name's bytes.
void writeName(QDataStream &out, const QByteArray &name)
{
    // The length goes out as a signed byte, so 128 would be stored as -128. Release builds usually
    // compile the assertion out, which leaves the limit to the caller.
    Q_ASSERT(name.size() <= StoreLayout::MaxNameLength);
    out << qint8(0) << qint8(name.size());
    // Raw, since streaming a QByteArray would put a 32-bit length in front of it.
    out.writeRawData(name.constData(), int(name.size()));
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // QFile buffers its writes, so a full disk may show only at the flush.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

StoreWriter::StoreWriter() = default;

qint64 StoreWriter::addDesign(const QByteArray &group, const QByteArray &subgroup,
                              const QByteArray &name, const QList<ComponentRecord> &records)
{
    // Taken before the records go in: after a first design with one record of kind 1 and one of
    // kind 2, the next starts at 28 + 24 = 52.
    const qint64 offset = data.size();
    for (const ComponentRecord &record : records)
        data += recordBytes(record);
    addIndexRecord(group, subgroup, name, offset, qint32(records.size()));
    return offset;
}

void StoreWriter::addIndexRecord(const QByteArray &group, const QByteArray &subgroup,
                                 const QByteArray &name, qint64 offset, qint32 recordCount)
{
    // Without Append the stream would start at the front of the buffer, over the earlier records.
    QDataStream out(&indexRecords, QIODevice::WriteOnly | QIODevice::Append);
    out.setByteOrder(QDataStream::LittleEndian);
    // The design's own name comes first in the file, unlike in the parameters.
    writeName(out, name);
    writeName(out, group);
    writeName(out, subgroup);
    const QByteArray reserved(StoreLayout::IndexReservedSize, '\0');
    out.writeRawData(reserved.constData(), int(reserved.size()));
    out << offset << recordCount;
    ++indexRecordCount;
}

qint64 StoreWriter::appendData(const QByteArray &bytes)
{
    const qint64 offset = data.size();
    data += bytes;
    return offset;
}

void StoreWriter::setRecordTotal(qint32 total)
{
    recordTotal = total;
}

void StoreWriter::setSecondHeaderValue(qint32 value)
{
    secondHeaderValue = value;
}

QByteArray StoreWriter::indexBytes() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // A total that was set wins even when it is 0; the count stands in only when none was set.
    out << recordTotal.value_or(qint32(indexRecordCount)) << secondHeaderValue;
    return bytes + indexRecords;
}

QByteArray StoreWriter::dataBytes() const
{
    return data;
}

int StoreWriter::designCount() const
{
    return indexRecordCount;
}

bool StoreWriter::writeTo(const QString &folder) const
{
    return QDir().mkpath(folder) && writeFile(folder + QStringLiteral("/designs.idx"), indexBytes())
        && writeFile(folder + QStringLiteral("/designs.bin"), data);
}

QByteArray StoreWriter::recordBytes(const ComponentRecord &record)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << record.kind << record.valueA << record.valueB << record.valueC << record.valueD
        << record.skippedValue;
    // The six values above take 24 bytes; this one makes it 28.
    if (record.kind == StoreLayout::LongRecordKind)
        out << record.extraValue;
    return bytes;
}
