#include "mltreference.h"

#include <QHashFunctions>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr qint64 ShortRecord = 24; // kind, valueA, valueB, valueC, valueD, skippedValue
constexpr qint64 LongRecord = 28;  // the same, then extraValue; for kind 1 only
constexpr qsizetype EntrySize = 12;

// Writes the 12 bytes of the record's entry at out.
void writeEntry(const ComponentRecord &record, char *out)
{
    const qint32 values[6] = {record.valueA,
                              record.valueB,
                              record.valueC,
                              record.valueD,
                              1,
                              record.kind == 1 ? record.extraValue : 0};
    for (int i = 0; i < 6; ++i)
        qToLittleEndian(quint16(values[i]), out + 2 * i);
}

// The distinct entries among 12-byte entries that lie back to back in a buffer, found by
// their position: an open-addressing table of entry numbers, allocated once, so that a check
// of a long .mlt file costs time linear in it and no allocation per entry. The numbers are 32
// bits, counted from 1 after the buffer's first entry: a table half the size of one of
// pointers, which under the sanitizers stays in the allocator's cached size classes where a
// larger one was mapped and unmapped for every check.
class EntrySet
{
public:
    EntrySet(const char *firstEntry, qsizetype capacity)
        : firstEntry(firstEntry)
    {
        size_t size = 16;
        while (size < 2 * size_t(capacity))
            size *= 2;
        table.assign(size, 0);
    }

    // Adds the entry at entry (which stays where it is while the set lives, at a whole number
    // of entries after firstEntry) unless an equal one was added before; returns whether it
    // was added.
    bool insert(const char *entry)
    {
        const size_t mask = table.size() - 1;
        for (size_t i = qHashBits(entry, EntrySize) & mask;; i = (i + 1) & mask) {
            if (!table[i]) {
                table[i] = quint32((entry - firstEntry) / EntrySize + 1);
                return true;
            }
            if (std::memcmp(firstEntry + (table[i] - 1) * EntrySize, entry, EntrySize) == 0)
                return false;
        }
    }

private:
    const char *firstEntry;
    std::vector<quint32> table;
};

} // namespace

QByteArray MltReference::entryOf(const ComponentRecord &record)
{
    QByteArray entry(EntrySize, Qt::Uninitialized);
    writeEntry(record, entry.data());
    return entry;
}

QByteArray MltReference::mltOf(const QList<ComponentRecord> &records)
{
    QByteArray mlt(4, '\0');
    mlt.reserve(4 + records.size() * EntrySize); // never moves: the set's entries stay valid
    EntrySet seen(mlt.constData() + 4, records.size());
    for (const ComponentRecord &record : records) {
        mlt.resize(mlt.size() + EntrySize);
        char *entry = mlt.data() + mlt.size() - EntrySize;
        writeEntry(record, entry);
        if (!seen.insert(entry))
            mlt.chop(EntrySize);
    }
    return mlt;
}

MltReference::Records MltReference::recordsIn(const char *data, qint64 size, qint32 recordCount)
{
    Records result;
    // Sized for as many records as there could be and cut to those found: appending one by
    // one took as long as the rest of the check under the sanitizers.
    result.records.resize(std::clamp<qint64>(size / ShortRecord, 0, std::max(recordCount, 0)));
    ComponentRecord *out = result.records.data();
    const auto *bytes = reinterpret_cast<const uchar *>(data);
    auto value = [&](qint64 at) { return qFromLittleEndian<qint32>(bytes + at); };
    qint64 at = 0;
    qsizetype found = 0;
    for (qint32 i = 0; i < recordCount; ++i) {
        const bool hasExtra = size - at >= 4 && value(at) == 1;
        const qint64 length = hasExtra ? LongRecord : ShortRecord;
        if (size - at < length) {
            result.complete = false;
            at = size;
            break;
        }
        ComponentRecord &record = out[found++];
        record.kind = value(at);
        record.valueA = value(at + 4);
        record.valueB = value(at + 8);
        record.valueC = value(at + 12);
        record.valueD = value(at + 16);
        record.skippedValue = value(at + 20);
        record.extraValue = hasExtra ? value(at + 24) : 0;
        at += length;
    }
    result.records.resize(found);
    result.endPosition = at;
    return result;
}

QString MltReference::fault(const QByteArray &mlt)
{
    if (mlt.size() < 4 || (mlt.size() - 4) % EntrySize != 0)
        return QStringLiteral(".mlt is not 4 + 12n bytes long");
    if (qFromLittleEndian<qint32>(mlt.constData()) != 0)
        return QStringLiteral(".mlt header is not zero");
    EntrySet entries(mlt.constData() + 4, mlt.size() / EntrySize);
    for (qsizetype at = 4; at < mlt.size(); at += EntrySize) {
        const char *entry = mlt.constData() + at;
        if (entry[8] != 1 || entry[9] != 0)
            return QStringLiteral("bytes 8-9 of an entry are not 01 00");
        if (!entries.insert(entry))
            return QStringLiteral("an entry is repeated");
    }
    return {};
}
