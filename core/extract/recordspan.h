#ifndef RECORDSPAN_H
#define RECORDSPAN_H

#include "mltconversion.h"

#include <QtGlobal>

#include <memory>
#include <vector>

// The component records of a run of designs, read from the store's data file in one
// positioned read, and the designs converted from those bytes: a writer that converts a batch
// of designs lying close together in the file keeps one RecordSpan, reads the batch's extent
// into it, and converts each design of the batch from it. The buffer is kept from one read()
// to the next. convert() only reads the span, so threads may share one between reads.
class RecordSpan
{
public:
    // The most bytes one read() takes: a design of more records than that is converted from
    // the span as far as it reaches, and from the file beyond.
    static constexpr qint64 MaxLength = qint64(1) << 20;
    // The default for extentOf()'s limit: room for a batch of small designs, and a bound on
    // the bytes read in vain when the designs lie apart.
    static constexpr qint64 DefaultLimit = qint64(256) << 10;

    struct Design
    {
        qint64 offset = 0;
        qint32 recordCount = 0;
    };

    struct Extent
    {
        qint64 offset = 0;
        qint64 length = 0; // 0: the designs do not lie close
    };

    // The extent a run of designs needs: from the first design's offset up to the end of the
    // last design's records at most (recordCount * 28 bytes from its offset). Designs without
    // records, or at a negative offset, read nothing and count for nothing. Where the extent
    // is longer than limit, and every design starts within limit bytes of the first, it is cut
    // to limit (a large design's records beyond are read from the file); where one starts
    // further away, the designs do not lie close and the extent is empty.
    static Extent extentOf(const std::vector<Design> &designs, qint64 limit = DefaultLimit);

    // Reads [offset, offset + length) of the open file fd, length cut to MaxLength, with
    // positioned reads (repeated only where the system returns fewer bytes), up to the file's
    // end; fd's own position is neither used nor moved. False on a read error; then the span
    // holds nothing and convert() reads fd itself.
    bool read(int fd, qint64 offset, qint64 length);

    // The same result and bytes as MltConversion::convertAt(fd, offset, recordCount, mlt),
    // taken from the bytes read where they hold the design's records and read from fd
    // beyond them (a design past the span, or one that reaches past its end).
    MltConversion::Result convert(int fd, qint64 offset, qint32 recordCount, QByteArray &mlt) const;

    // The bytes the last read() got.
    qint64 size() const { return held; }

private:
    std::unique_ptr<char[]> buffer;
    qint64 capacity = 0;
    qint64 start = 0;
    qint64 held = 0;
};

#endif
