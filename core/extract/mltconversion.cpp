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
constexpr int HeaderSize = StoreLayout::MltHeaderSize;

// The retained values of one record: valueA to valueD's low 16 bits as the first 8 bytes of
// its entry hold them, read as one little-endian number, extraValue's low 16 bits, and a
// fingerprint of both, whose top bits depend on all of the values.
struct RecordValues
{
    quint64 values;
    quint32 extra;
    quint32 print;
};

RecordValues valuesOf(const uchar *record, bool hasExtra)
{
    const auto low16 = [record](int offset) {
        return quint64(qFromLittleEndian<quint16>(record + offset));
    };
    RecordValues r;
    r.values = low16(4) | low16(8) << 16 | low16(12) << 32 | low16(16) << 48;
    r.extra = hasExtra ? quint32(low16(24)) : 0;
    r.print = quint32(((r.values * 0x9E3779B97F4A7C15ull) ^ r.extra) * 0xC2B2AE3D27D4EB4Full >> 32);
    return r;
}

// The entries of one design, in order of first occurrence, written straight into the .mlt
// bytes, with the duplicate test. An open-addressing table, probed from the fingerprint,
// holds each entry's number beside its fingerprint: one lookup finds the few entries that
// share the fingerprint, and only those are compared with the record's values.
//
// A table of its own rather than a hash of lists by two of the values: on a large design of
// distinct entries nearly every lookup misses the cache, and a chained hash misses several
// times a lookup, while this table misses once; where many entries share those two values a
// chain grows long and this table does not. Records are taken a chunk at a time and the slots
// of the records a little ahead are prefetched, so that their misses overlap with the work on
// the records before them. A small design's table lies on the stack, and its .mlt bytes are
// allocated once at their full size, so that it costs one allocation, the result's.
class DistinctEntries
{
public:
    DistinctEntries(QByteArray &mlt, qint32 recordCount)
        : mlt(mlt)
        , remaining(recordCount)
    {
        int bits = 4;
        while (bits < 10 && (size_t(1) << bits) < 2 * size_t(recordCount))
            ++bits;
        tableBits = bits;
        if (bits <= InlineTableBits) {
            table = inlineTable;
        } else {
            heapTable.assign(size_t(1) << bits, 0);
            table = heapTable.data();
        }
        std::fill(table, table + (size_t(1) << bits), 0);
        // A design that claims more records than the data holds must not reserve for them.
        capacity = std::min<qint64>(recordCount, MltConversion::BlockRecords);
        mlt = QByteArray(HeaderSize + capacity * EntrySize, Qt::Uninitialized);
        std::memset(mlt.data(), 0, HeaderSize);
        entries = reinterpret_cast<uchar *>(mlt.data()) + HeaderSize;
    }
    Q_DISABLE_COPY_MOVE(DistinctEntries)

    // Records not taken yet.
    qint64 left() const { return remaining; }

    // Takes the whole records at the front of bytes, at most left() of them, and returns the
    // bytes they fill.
    qint64 take(const uchar *bytes, qint64 available)
    {
        qint64 position = 0;
        RecordValues chunk[ChunkRecords];
        while (remaining > 0) {
            const int wanted = int(std::min<qint64>(remaining, ChunkRecords));
            int n = 0;
            for (; n < wanted && available - position >= ShortRecordSize; ++n) {
                const uchar *record = bytes + position;
                const bool hasExtra = qFromLittleEndian<qint32>(record)
                    == StoreLayout::LongRecordKind;
                const int size = hasExtra ? LongRecordSize : ShortRecordSize;
                if (available - position < size)
                    break;
                chunk[n] = valuesOf(record, hasExtra);
                position += size;
            }
            addAll(chunk, n);
            remaining -= n;
            if (n < wanted)
                break;
        }
        return position;
    }

    // Cuts the .mlt bytes to the entries added.
    void finish()
    {
        mlt.resize(HeaderSize + count * EntrySize);
        // Room reserved for entries that turned out to be repeats is handed back, unless it is
        // little.
        if ((capacity - count) * EntrySize > SlackBytes)
            mlt.squeeze();
    }

private:
    static constexpr int ChunkRecords = 64;
    static constexpr int InlineTableBits = 8;
    static constexpr qint64 SlackBytes = 4096;

    void addAll(const RecordValues *records, int n)
    {
        constexpr int Ahead = 8;
        const bool prefetch = tableBits > InlineTableBits;
        for (int i = 0; i < n; ++i) {
            if (prefetch && i + Ahead < n)
                __builtin_prefetch(table + home(records[i + Ahead].print));
            add(records[i]);
        }
    }

    void add(const RecordValues &r)
    {
        const size_t mask = (size_t(1) << tableBits) - 1;
        size_t i = home(r.print);
        for (; table[i] != 0; i = (i + 1) & mask) {
            if (quint32(table[i]) == r.print) {
                const uchar *entry = entries + qint64(table[i] >> 32) * EntrySize - EntrySize;
                if (qFromLittleEndian<quint64>(entry) == r.values
                    && qFromLittleEndian<quint16>(entry + 10) == r.extra) {
                    return;
                }
            }
        }
        if (count == capacity)
            growEntries();
        uchar *entry = entries + count * EntrySize;
        qToLittleEndian<quint64>(r.values, entry);
        qToLittleEndian<quint16>(1, entry + 8);
        qToLittleEndian<quint16>(quint16(r.extra), entry + 10);
        table[i] = quint64(++count) << 32 | r.print;
        if (size_t(count) * 2 > (size_t(1) << tableBits))
            growTable();
    }

    // The fingerprint's top bits, so that a table twice as large keeps the slots in order.
    size_t home(quint32 print) const { return size_t(print >> (32 - tableBits)); }

    // An entry never outnumbers the records, and room doubles, so that a design of many
    // distinct entries is copied a few times only.
    void growEntries()
    {
        capacity = std::min<qint64>(2 * capacity, count + remaining);
        mlt.resize(HeaderSize + capacity * EntrySize);
        entries = reinterpret_cast<uchar *>(mlt.data()) + HeaderSize;
    }

    // Moves every slot into a table twice as large. Slots come out of the old table in the
    // order of their home, so the new table is written front to back.
    void growTable()
    {
        std::vector<quint64> old;
        old.swap(heapTable); // keeps its buffer: from stays valid
        const quint64 *from = table;
        const size_t fromSize = size_t(1) << tableBits;
        ++tableBits;
        heapTable.assign(size_t(1) << tableBits, 0);
        table = heapTable.data();
        const size_t mask = heapTable.size() - 1;
        for (size_t s = 0; s < fromSize; ++s) {
            const quint64 slot = from[s];
            if (slot == 0)
                continue;
            size_t i = home(quint32(slot));
            while (table[i] != 0)
                i = (i + 1) & mask;
            table[i] = slot;
        }
    }

    QByteArray &mlt;
    uchar *entries = nullptr; // mlt's first entry
    qint64 capacity = 0;      // entries mlt has room for
    qint64 count = 0;         // entries added
    qint64 remaining = 0;
    // A slot holds an entry's fingerprint in its low half and its number, counted from 1, in
    // its high half; 0 marks a free slot.
    quint64 *table = nullptr;
    int tableBits = 0;
    std::vector<quint64> heapTable;
    quint64 inlineTable[size_t(1) << InlineTableBits];
};

// Reads the records left through read(buffer, wanted), which returns the bytes it got (fewer
// at the end of the data, -1 on an error), in blocks, and has entries take each block's
// records. With exact, a block never reaches past the design's last record, because each
// record left takes at least 24 bytes, so a stream ends up just after the last record read;
// without it a block asks for 28 bytes a record, so that one read takes any design of up to a
// block's records. Returns false when the data ended or failed before the last record.
template<typename Read>
bool readRecords(Read read, DistinctEntries &entries, bool exact)
{
    const qint64 blockRecords = std::min<qint64>(entries.left(), MltConversion::BlockRecords);
    const qint64 blockSize = blockRecords * LongRecordSize;
    // A small design's block lies on the stack, left uninitialised.
    constexpr qint64 StackBlockSize = 4096;
    uchar stackBlock[StackBlockSize];
    std::unique_ptr<uchar[]> heapBlock;
    uchar *block = stackBlock;
    if (blockSize > StackBlockSize) {
        heapBlock.reset(new uchar[size_t(blockSize)]);
        block = heapBlock.get();
    }
    qint64 held = 0; // bytes of a record cut by the end of the previous block
    while (entries.left() > 0) {
        const qint64 records = std::min(entries.left(), blockRecords);
        qint64 wanted = records * LongRecordSize - held;
        if (exact) {
            const qint64 firstSize = held >= 4
                    && qFromLittleEndian<qint32>(block) == StoreLayout::LongRecordKind
                ? LongRecordSize
                : ShortRecordSize;
            wanted = firstSize + ShortRecordSize * (records - 1) - held;
        }
        const qint64 got = read(block + held, wanted);
        const qint64 available = held + std::max<qint64>(got, 0);
        const qint64 taken = entries.take(block, available);
        if (entries.left() == 0)
            return true;
        if (got < wanted)
            return false;
        held = available - taken;
        std::memmove(block, block + taken, size_t(held));
    }
    return true;
}

} // namespace

QByteArray MltConversion::convert(QDataStream &designData, qint32 recordCount)
{
    if (recordCount <= 0)
        return QByteArray(HeaderSize, '\0');
    QByteArray mlt;
    DistinctEntries entries(mlt, recordCount);
    const auto read = [&designData](uchar *buffer, qint64 wanted) {
        return qint64(designData.readRawData(reinterpret_cast<char *>(buffer), int(wanted)));
    };
    const bool whole = readRecords(read, entries, true);
    entries.finish();
    if (!whole)
        designData.setStatus(QDataStream::ReadPastEnd); // kept when the read already set it
    return mlt;
}

MltConversion::Result MltConversion::convertAt(int fd, qint64 offset, qint32 recordCount,
                                               QByteArray &mlt)
{
    return convertAt(fd, offset, recordCount, mlt, QByteArrayView());
}

MltConversion::Result MltConversion::convertAt(int fd, qint64 offset, qint32 recordCount,
                                               QByteArray &mlt, QByteArrayView held)
{
    if (recordCount <= 0) {
        mlt = QByteArray(HeaderSize, '\0');
        return Result::Complete;
    }
    DistinctEntries entries(mlt, recordCount);
    qint64 position = offset;
    if (!held.isEmpty())
        position += entries.take(reinterpret_cast<const uchar *>(held.data()), held.size());
    bool failed = false;
    const auto read = [fd, &position, &failed](uchar *buffer, qint64 wanted) {
        // No file reaches past the largest offset, and a read that would is refused (EINVAL):
        // what lies beyond it is missing, as past the end of the file.
        if (position >= 0)
            wanted = std::min(wanted, std::numeric_limits<qint64>::max() - position);
        qint64 got = 0;
        while (got < wanted) {
            const ssize_t n = ::pread(fd, buffer + got, size_t(wanted - got), position + got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                failed = true;
            if (n <= 0)
                break;
            got += n;
        }
        position += got;
        return got;
    };
    const bool whole = entries.left() == 0 || readRecords(read, entries, false);
    entries.finish();
    if (whole)
        return Result::Complete;
    return failed ? Result::ReadError : Result::CutShort;
}
