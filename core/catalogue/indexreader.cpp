#include "indexreader.h"

#include "storelayout.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>

namespace {

enum class Parsed { Record, NeedMoreData, NegativeLength };

// A name field: one byte that is never read, a signed length byte, then that many Latin-1
// bytes.
Parsed parseName(const char *&cursor, const char *end, QLatin1String &name)
{
    using namespace StoreLayout;
    if (end - cursor < NameFieldHeaderSize)
        return Parsed::NeedMoreData;
    // The length byte is signed: a negative one marks a record that cannot be read.
    const int length = qint8(cursor[1]); // NOLINT(bugprone-signed-char-misuse)
    if (length < 0)
        return Parsed::NegativeLength;
    if (end - cursor < NameFieldHeaderSize + length)
        return Parsed::NeedMoreData;
    name = QLatin1String(cursor + NameFieldHeaderSize, length);
    cursor += NameFieldHeaderSize + length;
    return Parsed::Record;
}

// An index record: the design's, the group's and the subgroup's name fields, 16 reserved
// bytes, the 64-bit offset and the 32-bit record count. Moves cursor past the record only
// when it is there whole.
Parsed parseRecord(const char *&cursor, const char *end, IndexRecord &record)
{
    const char *at = cursor;
    for (QLatin1String *name : {&record.designName, &record.groupName, &record.subgroupName}) {
        const Parsed parsed = parseName(at, end, *name);
        if (parsed != Parsed::Record)
            return parsed;
    }
    using namespace StoreLayout;
    if (end - at < IndexRecordTailSize)
        return Parsed::NeedMoreData;
    record.offset = qFromLittleEndian<qint64>(at + IndexReservedSize);
    record.recordCount = qFromLittleEndian<qint32>(at + IndexReservedSize + 8);
    cursor = at + IndexRecordTailSize;
    return Parsed::Record;
}

// Many records of at most 415 bytes. The fuzz build reads less than a record at a time, so that
// its small inputs have records cut by the end of a chunk, as large files do.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr qsizetype ChunkSize = 100;
#else
constexpr qsizetype ChunkSize = 64 * 1024;
#endif

} // namespace

IndexReader::IndexReader(QDataStream &stream)
    : stream(stream)
{
    // In one read: the index is read unbuffered, and each value read through the stream on
    // its own would be a call to the system.
    char header[StoreLayout::IndexHeaderSize];
    if (stream.readRawData(header, sizeof header) != int(sizeof header))
        return;
    headerRead = true;
    const qint32 recordTotal = qFromLittleEndian<qint32>(header);
    const qint32 secondHeaderValue = qFromLittleEndian<qint32>(header + 4);
    if (secondHeaderValue == 0)
        claimed = std::max(recordTotal, 0);
    recordsLeft = claimed;
}

bool IndexReader::hasHeader() const
{
    return headerRead;
}

qint32 IndexReader::claimedRecords() const
{
    return claimed;
}

qint64 IndexReader::fileSize() const
{
    return stream.device() ? stream.device()->size() : 0;
}

bool IndexReader::next(IndexRecord &record)
{
    while (recordsLeft > 0) {
        const char *cursor = chunk.constData() + parsedBytes;
        const Parsed parsed = parseRecord(cursor, chunk.constData() + chunk.size(), record);
        if (parsed == Parsed::Record) {
            parsedBytes = cursor - chunk.constData();
            --recordsLeft;
            return true;
        }
        if (parsed == Parsed::NegativeLength || !readChunk())
            recordsLeft = 0;
    }
    return false;
}

bool IndexReader::readChunk()
{
    chunk.remove(0, parsedBytes);
    parsedBytes = 0;
    // A small index is read in one piece of its own size, not into a whole chunk. The device
    // is asked for its size again only once the bytes it had are read: a file's size is a
    // system call, and the fuzz build's small chunks would ask for it at every chunk.
    qint64 wanted = ChunkSize;
    if (const QIODevice *device = stream.device(); device && !device->isSequential()) {
        if (bytesKnown <= 0)
            bytesKnown = device->bytesAvailable();
        wanted = std::clamp<qint64>(bytesKnown, 1, ChunkSize);
    }
    const qsizetype held = chunk.size();
    chunk.resize(held + wanted);
    const int read = stream.readRawData(chunk.data() + held, int(wanted));
    chunk.resize(held + std::max(read, 0));
    bytesKnown -= std::max(read, 0);
    return read > 0;
}
