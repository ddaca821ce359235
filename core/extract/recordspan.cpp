#include "recordspan.h"

#include "storelayout.h"

#include <algorithm>
#include <cerrno>
#include <limits>

#include <unistd.h>

namespace {

constexpr qint64 Largest = std::numeric_limits<qint64>::max();

// The end of a design's records at most, where the file could hold it.
qint64 endOf(const RecordSpan::Design &design)
{
    const qint64 most = qint64(design.recordCount) * StoreLayout::LongRecordSize;
    return design.offset > Largest - most ? Largest : design.offset + most;
}

bool readsNothing(const RecordSpan::Design &design)
{
    return design.recordCount <= 0 || design.offset < 0;
}

} // namespace

RecordSpan::Extent RecordSpan::extentOf(const std::vector<Design> &designs, qint64 limit)
{
    qint64 first = Largest;
    qint64 lastStart = -1;
    qint64 end = -1;
    for (const Design &design : designs) {
        if (readsNothing(design))
            continue;
        first = std::min(first, design.offset);
        lastStart = std::max(lastStart, design.offset);
        end = std::max(end, endOf(design));
    }
    if (end < 0 || lastStart - first >= limit)
        return {};
    return {first, std::min(end - first, limit)};
}

bool RecordSpan::read(int fd, qint64 offset, qint64 length)
{
    start = offset;
    held = 0;
    length = std::min(length, MaxLength);
    // No file reaches past the largest offset, and a read that would is refused (EINVAL).
    if (offset >= 0)
        length = std::min(length, Largest - offset);
    if (length <= 0)
        return true;
    if (length > capacity) {
        buffer.reset(new char[size_t(length)]);
        capacity = length;
    }
    while (held < length) {
        const ssize_t n = ::pread(fd, buffer.get() + held, size_t(length - held), offset + held);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            held = 0;
            return false;
        }
        if (n == 0)
            break;
        held += n;
    }
    return true;
}

MltConversion::Result RecordSpan::convert(int fd, qint64 offset, qint32 recordCount,
                                          QByteArray &mlt) const
{
    // A span that holds bytes starts at an offset the file has; one that holds none may
    // start anywhere, and is not measured from.
    QByteArrayView bytes;
    if (held > 0 && offset >= start && offset - start < held)
        bytes = QByteArrayView(buffer.get() + (offset - start), held - (offset - start));
    return MltConversion::convertAt(fd, offset, recordCount, mlt, bytes);
}
