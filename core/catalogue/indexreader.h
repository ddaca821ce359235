#ifndef INDEXREADER_H
#define INDEXREADER_H

#include <QByteArray>
#include <QLatin1String>
#include <QtGlobal>

class QDataStream;

// One record of the design index file. The names point into the reader's buffer and stay
// valid until the reader's next call.
struct IndexRecord
{
    QLatin1String designName;
    QLatin1String groupName;
    QLatin1String subgroupName;
    qint64 offset = -1;
    qint32 recordCount = 0;
};

// Reads the design index file, record by record, through a stream positioned at the file's
// start; it builds nothing. The header is recordTotal and a value that must be 0
// (any other value: no records). Reading ends after recordTotal records, at a negative name
// length and at the end of the data: a record is handed out only when it was read whole.
//
// The header and the records are read through the stream in chunks of raw bytes and parsed in
// memory as little-endian: a field read through the stream on its own is a call through the
// stream and its device for a few bytes, and an index has many.
class IndexReader
{
public:
    explicit IndexReader(QDataStream &stream);

    // Whether the file had a whole header.
    bool hasHeader() const;
    // How many records the header claims: none when it has none or its second value is not 0.
    qint32 claimedRecords() const;
    // The size of the file read; 0 when the stream has no device.
    qint64 fileSize() const;

    // The next record, read whole; false when there is none.
    bool next(IndexRecord &record);

private:
    bool readChunk();

    QDataStream &stream;
    QByteArray chunk;
    qsizetype parsedBytes = 0;
    qint64 bytesKnown = 0; // of the device's, not yet read: when none, its size is asked again
    qint32 claimed = 0;
    qint32 recordsLeft = 0;
    bool headerRead = false;
};

#endif
