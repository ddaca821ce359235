#include "dirmodel.h"

#include "dropextraction.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <vector>

DirModel::DirModel(QObject *parent)
    : DirModel(QCoreApplication::applicationDirPath() + QStringLiteral("/save/designs.bin"), parent)
{
}

DirModel::DirModel(const QString &designsPath, QObject *parent)
    : QFileSystemModel(parent)
    , designsPath(designsPath)
{
    setRootPath(QDir::rootPath());
}

DirModel::~DirModel() = default;

int DirModel::columnCount(const QModelIndex &) const
{
    return 1;
}

bool DirModel::dropMimeData(const QMimeData *data, Qt::DropAction, int, int,
                            const QModelIndex &parent)
{
    dropFailures.clear();
    const QString folder = filePath(parent);
    if (!parent.isValid() || !QFileInfo(folder).isDir()) {
        dropFailures.append(folder);
        return false;
    }
    DragPayload payload(data);
    DropExtraction extraction(designsPath, folder);
    extraction.run(payload);
    dropFailures = extraction.failures();
    // The model watches the folders it lists, so the new folders show without a refresh.
    return dropFailures.isEmpty();
}

QStringList DirModel::lastDropFailures() const
{
    return dropFailures;
}

namespace {

constexpr int ShortRecordSize = 24; // kind, valueA, valueB, valueC, valueD, skippedValue
constexpr int LongRecordSize = 28;  // the same, then extraValue; for kind 1 only
constexpr int EntrySize = 12;

int recordSize(const uchar *record)
{
    return qFromLittleEndian<qint32>(record) == 1 ? LongRecordSize : ShortRecordSize;
}

// valueC's and valueB's low 16 bits, as the high and the low half.
quint32 bucketKey(const uchar *record)
{
    return qFromLittleEndian<quint16>(record + 8)
        | quint32(qFromLittleEndian<quint16>(record + 12)) << 16;
}

// Reads whole component records from designData in blocks and hands each block's records to
// take. A block never reaches past the design's last record, because each record left takes at
// least 24 bytes, so the stream ends up just after the last record read. Stops early, with the
// stream's status ReadPastEnd, when the data ends.
template<typename Take>
void forEachBlock(QDataStream &designData, qint32 recordCount, Take take)
{
    constexpr qint64 BlockRecords = 4096;
    std::vector<uchar> block(BlockRecords * LongRecordSize);
    std::vector<const uchar *> records;
    records.reserve(BlockRecords);
    qint64 remaining = recordCount;
    qint64 held = 0; // bytes of a record cut by the end of the previous block
    while (remaining > 0) {
        const qint64 firstSize = held >= 4 ? recordSize(block.data()) : ShortRecordSize;
        const qint64 wanted = firstSize + ShortRecordSize * (std::min(remaining, BlockRecords) - 1)
            - held;
        const int got = designData.readRawData(reinterpret_cast<char *>(block.data() + held),
                                               int(wanted));
        const qint64 available = held + std::max(got, 0);
        qint64 position = 0;
        records.clear();
        while (remaining > 0 && position + 4 <= available) {
            const int size = recordSize(block.data() + position);
            if (position + size > available)
                break;
            records.push_back(block.data() + position);
            position += size;
            --remaining;
        }
        take(records);
        if (got < wanted) {
            designData.setStatus(QDataStream::ReadPastEnd); // kept when the read already set it
            return;
        }
        held = available - position;
        std::memmove(block.data(), block.data() + position, size_t(held));
    }
}

// The entries of one design, in order of first occurrence, with the duplicate test: one
// lookup by bucketKey in an open-addressing table, whose probe sequence holds every entry of
// that key, then a comparison with those entries alone. Entries are kept as the .mlt bytes
// themselves. QHash of lists, and this table without prefetching, measured several times
// slower on designs whose entries are all distinct, where nearly every lookup misses the cache.
class DistinctEntries
{
public:
    explicit DistinctEntries(QByteArray &mlt)
        : mlt(mlt)
        , table(InitialSlots, 0)
    {
    }

    // Starts loading the slot of a record that add() will see shortly.
    void prefetch(const uchar *record) const
    {
        __builtin_prefetch(&table[home(bucketKey(record))]);
    }

    void add(const uchar *record)
    {
        // Each retained value's low 16 bits are the first two bytes of its little-endian field.
        const bool hasExtra = recordSize(record) == LongRecordSize;
        const uchar entry[EntrySize] = {
            record[4], record[5], record[8], record[9], record[12], record[13],
            record[16], record[17], 1, 0,
            uchar(hasExtra ? record[24] : 0), uchar(hasExtra ? record[25] : 0),
        };
        const quint32 key = bucketKey(record);
        const size_t mask = table.size() - 1;
        size_t i = home(key);
        for (; table[i] != 0; i = (i + 1) & mask) {
            if (quint32(table[i]) == key
                && std::memcmp(entryAt(table[i]), entry, EntrySize) == 0) {
                return;
            }
        }
        mlt.append(reinterpret_cast<const char *>(entry), EntrySize);
        table[i] = quint64(++entryCount) << 32 | key;
        if (entryCount * 2 > table.size())
            grow();
    }

private:
    static constexpr size_t InitialSlots = 1024;
    static constexpr int InitialHomeShift = 64 - 10; // keeps log2(InitialSlots) bits

    // A slot holds an entry's key in its low half and its number, counted from 1, in its high
    // half; 0 marks a free slot.
    const char *entryAt(quint64 slot) const
    {
        return mlt.constData() + 4 + qsizetype((slot >> 32) - 1) * EntrySize;
    }

    // The top bits of a multiplicative hash: they depend on every bit of the key. The low bits
    // of the product depend on the key's low bits alone, so designs whose valueB barely varies
    // would pile onto a few slots and make every lookup scan a long run.
    size_t home(quint32 key) const
    {
        return size_t((quint64(key) * 0x9E3779B97F4A7C15ull) >> homeShift);
    }

    void grow()
    {
        std::vector<quint64> old(table.size() * 2, 0);
        old.swap(table);
        --homeShift;
        const size_t mask = table.size() - 1;
        constexpr size_t Ahead = 8;
        for (size_t j = 0; j < old.size(); ++j) {
            if (j + Ahead < old.size())
                __builtin_prefetch(&table[home(quint32(old[j + Ahead]))]);
            if (old[j] == 0)
                continue;
            size_t i = home(quint32(old[j]));
            while (table[i] != 0)
                i = (i + 1) & mask;
            table[i] = old[j];
        }
    }

    QByteArray &mlt;
    std::vector<quint64> table;
    int homeShift = InitialHomeShift;
    size_t entryCount = 0;
};

} // namespace

QByteArray DirModel::convertDesign(QDataStream &designData, qint32 recordCount)
{
    QByteArray mlt(4, '\0');
    if (recordCount <= 0)
        return mlt;

    DistinctEntries entries(mlt);
    forEachBlock(designData, recordCount, [&entries](const std::vector<const uchar *> &records) {
        constexpr size_t Ahead = 8;
        for (size_t i = 0; i < records.size(); ++i) {
            if (i + Ahead < records.size())
                entries.prefetch(records[i + Ahead]);
            entries.add(records[i]);
        }
    });
    return mlt;
}
