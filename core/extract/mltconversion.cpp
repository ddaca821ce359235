#include "mltconversion.h"

#include "storelayout.h"

#include <QDataStream>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

using StoreLayout::LongRecordSize;
using StoreLayout::ShortRecordSize;
constexpr int EntrySize = StoreLayout::MltEntrySize;

int recordSize(const uchar *record)
{
    return qFromLittleEndian<qint32>(record) == StoreLayout::LongRecordKind ? LongRecordSize
                                                                            : ShortRecordSize;
}

// Reads whole component records through read(buffer, wanted), which returns the bytes it got
// (fewer at the end of the data, -1 on an error), in blocks, and hands each block's records to
// take. A block never reaches past the design's last record, because each record left takes at
// least 24 bytes, so a stream ends up just after the last record read. Returns false when the
// data ended or failed before recordCount records.
template<typename Read, typename Take>
bool forEachBlock(Read read, qint32 recordCount, Take take)
{
    const qint64 blockRecords = std::min<qint64>(recordCount, MltConversion::BlockRecords);
    // Most designs are small: the block is sized to the design and left uninitialised.
    const std::unique_ptr<uchar[]> block(new uchar[size_t(blockRecords * LongRecordSize)]);
    std::vector<const uchar *> records;
    records.reserve(size_t(blockRecords));
    qint64 remaining = recordCount;
    qint64 held = 0; // bytes of a record cut by the end of the previous block
    while (remaining > 0) {
        const qint64 firstSize = held >= 4 ? recordSize(block.get()) : ShortRecordSize;
        const qint64 wanted = firstSize + ShortRecordSize * (std::min(remaining, blockRecords) - 1)
            - held;
        const qint64 got = read(reinterpret_cast<char *>(block.get() + held), wanted);
        const qint64 available = held + std::max<qint64>(got, 0);
        qint64 position = 0;
        records.clear();
        while (remaining > 0 && position + 4 <= available) {
            const int size = recordSize(block.get() + position);
            if (position + size > available)
                break;
            records.push_back(block.get() + position);
            position += size;
            --remaining;
        }
        take(records);
        if (got < wanted)
            return false;
        held = available - position;
        std::memmove(block.get(), block.get() + position, size_t(held));
    }
    return true;
}

// The mlt entry of a record. Each retained value's low 16 bits are the first two bytes of its
// little-endian field.
struct Entry
{
    explicit Entry(const uchar *record)
    {
        const bool hasExtra = recordSize(record) == LongRecordSize;
        const uchar values[EntrySize] = {
            record[4],
            record[5],
            record[8],
            record[9],
            record[12],
            record[13],
            record[16],
            record[17],
            1,
            0,
            uchar(hasExtra ? record[24] : 0),
            uchar(hasExtra ? record[25] : 0),
        };
        std::memcpy(bytes, values, EntrySize);
    }

    uchar bytes[EntrySize];
};

// A fingerprint of the record's entry, read from the record itself: the top bits of the
// products depend on all of the entry's values.
quint32 fingerprint(const uchar *record)
{
    const auto low16 = [record](int offset) {
        return quint64(qFromLittleEndian<quint16>(record + offset));
    };
    const quint64 values = low16(4) | low16(8) << 16 | low16(12) << 32 | low16(16) << 48;
    const quint64 extra = recordSize(record) == LongRecordSize ? low16(24) : 0;
    return quint32(((values * 0x9E3779B97F4A7C15ull) ^ extra) * 0xC2B2AE3D27D4EB4Full >> 32);
}

// The entries of one design, in order of first occurrence, with the duplicate test. Entries
// are kept as the .mlt bytes themselves. An open-addressing table, probed from a fingerprint
// of the whole entry, holds each entry's number beside its fingerprint: one lookup finds the
// few entries that share the fingerprint, and only those are compared byte for byte.
//
// A table of its own rather than a hash of lists by two of the values: on a large design of
// distinct entries nearly every lookup misses the cache, and a chained hash misses several
// times a lookup, while this table misses once; where many entries share those two values a
// chain grows long and this table does not. The slots of the records a little ahead are
// prefetched, so that their misses overlap with the work on the records before them.
class DistinctEntries
{
public:
    DistinctEntries(QByteArray &mlt, qint32 recordCount)
        : mlt(mlt)
    {
        int bits = 4;
        while (bits < 10 && (size_t(1) << bits) < 2 * size_t(recordCount))
            ++bits;
        resize(bits);
    }

    // Where add() will look first for a record of this fingerprint.
    const quint64 *homeSlot(quint32 print) const { return &table[home(print)]; }

    // Adds the entry of record, whose fingerprint is print, unless an equal entry is there.
    void add(const uchar *record, quint32 print)
    {
        const Entry entry(record);
        const size_t mask = table.size() - 1;
        size_t i = home(print);
        for (; table[i] != 0; i = (i + 1) & mask) {
            if (quint32(table[i]) == print
                && std::memcmp(entryAt(table[i] >> 32), entry.bytes, EntrySize) == 0) {
                return;
            }
        }
        mlt.append(reinterpret_cast<const char *>(entry.bytes), EntrySize);
        table[i] = quint64(++entryCount) << 32 | print;
        if (entryCount * 2 > table.size())
            grow();
    }

private:
    // A slot holds an entry's fingerprint in its low half and its number, counted from 1, in
    // its high half; 0 marks a free slot.
    const uchar *entryAt(quint64 number) const
    {
        return reinterpret_cast<const uchar *>(mlt.constData()) + 4
            + qsizetype(number - 1) * EntrySize;
    }

    // The fingerprint's top bits, so that a table twice as large keeps the slots in order.
    size_t home(quint32 print) const { return size_t(print >> (32 - tableBits)); }

    void resize(int bits)
    {
        tableBits = bits;
        table.assign(size_t(1) << bits, 0);
    }

    // Moves every slot into a table twice as large. Slots come out of the old table in the
    // order of their home, so the new table is written front to back.
    void grow()
    {
        std::vector<quint64> old;
        old.swap(table);
        resize(tableBits + 1);
        const size_t mask = table.size() - 1;
        for (quint64 slot : old) {
            if (slot == 0)
                continue;
            size_t i = home(quint32(slot));
            while (table[i] != 0)
                i = (i + 1) & mask;
            table[i] = slot;
        }
    }

    QByteArray &mlt;
    std::vector<quint64> table;
    int tableBits = 0;
    size_t entryCount = 0;
};

// Converts the records that read delivers into mlt, which holds the header already.
template<typename Read>
bool convertRecords(Read read, qint32 recordCount, QByteArray &mlt)
{
    DistinctEntries entries(mlt, recordCount);
    std::vector<quint32> prints;
    return forEachBlock(read, recordCount, [&](const std::vector<const uchar *> &records) {
        prints.resize(records.size());
        std::transform(records.begin(), records.end(), prints.begin(), fingerprint);
        constexpr size_t Ahead = 8;
        for (size_t i = 0; i < records.size(); ++i) {
            // Start loading the slot of a record a little ahead. (Called through a member
            // function, GCC dropped the prefetch as an operation without effect.)
            if (i + Ahead < records.size())
                __builtin_prefetch(entries.homeSlot(prints[i + Ahead]));
            entries.add(records[i], prints[i]);
        }
    });
}

} // namespace

QByteArray MltConversion::convert(QDataStream &designData, qint32 recordCount)
{
    QByteArray mlt(StoreLayout::MltHeaderSize, '\0');
    if (recordCount <= 0)
        return mlt;
    const auto read = [&designData](char *buffer, qint64 wanted) {
        return qint64(designData.readRawData(buffer, int(wanted)));
    };
    if (!convertRecords(read, recordCount, mlt))
        designData.setStatus(QDataStream::ReadPastEnd); // kept when the read already set it
    return mlt;
}

MltConversion::Result MltConversion::convertAt(int fd, qint64 offset, qint32 recordCount,
                                               QByteArray &mlt)
{
    mlt = QByteArray(StoreLayout::MltHeaderSize, '\0');
    if (recordCount <= 0)
        return Result::Complete;
    bool failed = false;
    const auto read = [fd, &offset, &failed](char *buffer, qint64 wanted) {
        // No file reaches past the largest offset, and a read that would is refused (EINVAL):
        // what lies beyond it is missing, as past the end of the file.
        if (offset >= 0)
            wanted = std::min(wanted, std::numeric_limits<qint64>::max() - offset);
        qint64 got = 0;
        while (got < wanted) {
            const ssize_t n = ::pread(fd, buffer + got, size_t(wanted - got), offset + got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                failed = true;
            if (n <= 0)
                break;
            got += n;
        }
        offset += got;
        return got;
    };
    if (convertRecords(read, recordCount, mlt))
        return Result::Complete;
    return failed ? Result::ReadError : Result::CutShort;
}
