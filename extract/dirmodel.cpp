#include "dirmodel.h"

#include "dropextraction.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QHash>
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

// Reads whole component records from designData in blocks and hands each to take. A block
// never reaches past the design's last record, because each record left takes at least 24
// bytes, so the stream ends up just after the last record read. Stops early when the data ends.
template<typename Take>
void forEachRecord(QDataStream &designData, qint32 recordCount, Take take)
{
    constexpr qint64 BlockRecords = 4096;
    std::vector<uchar> block(BlockRecords * LongRecordSize);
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
        while (remaining > 0 && position + 4 <= available) {
            const uchar *record = block.data() + position;
            const int size = recordSize(record);
            if (position + size > available)
                break;
            take(record, size);
            position += size;
            --remaining;
        }
        if (got < wanted) {
            designData.setStatus(QDataStream::ReadPastEnd); // kept when the read already set it
            return;
        }
        held = available - position;
        std::memmove(block.data(), block.data() + position, size_t(held));
    }
}

} // namespace

// Entries are kept in the output itself. Entries that share a bucketKey (valueC's and valueB's
// low 16 bits) are chained, and a hash from bucketKey to the latest entry of its chain makes
// the duplicate test one lookup and a scan of that chain alone.
QByteArray DirModel::convertDesign(QDataStream &designData, qint32 recordCount)
{
    QByteArray mlt(4, '\0');
    if (recordCount <= 0)
        return mlt;

    QHash<quint32, qint32> latestWithKey;
    std::vector<qint32> previousWithKey;
    forEachRecord(designData, recordCount, [&](const uchar *record, int size) {
        // Each retained value's low 16 bits are the first two bytes of its little-endian field.
        const uchar entry[EntrySize] = {
            record[4], record[5], record[8], record[9], record[12], record[13],
            record[16], record[17], 1, 0,
            uchar(size == LongRecordSize ? record[24] : 0),
            uchar(size == LongRecordSize ? record[25] : 0),
        };
        const quint32 bucketKey = qFromLittleEndian<quint16>(record + 8)
            | quint32(qFromLittleEndian<quint16>(record + 12)) << 16;
        auto latest = latestWithKey.find(bucketKey);
        const qint32 head = latest == latestWithKey.end() ? -1 : *latest;
        for (qint32 i = head; i != -1; i = previousWithKey[size_t(i)]) {
            if (std::memcmp(mlt.constData() + 4 + qsizetype(i) * EntrySize, entry, EntrySize) == 0)
                return;
        }
        const auto index = qint32(previousWithKey.size());
        previousWithKey.push_back(head);
        if (latest == latestWithKey.end())
            latestWithKey.insert(bucketKey, index);
        else
            *latest = index;
        mlt.append(reinterpret_cast<const char *>(entry), EntrySize);
    });
    return mlt;
}
