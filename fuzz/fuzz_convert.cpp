// The conversion on an arbitrary record count (the first 4 bytes) and arbitrary record bytes
// (the rest), read through a QBuffer over the input itself. The result must be the distinct
// entries of the records that lie whole in the data, and the stream must stop just after them,
// or at the end of the data with ReadPastEnd when it ran out before recordCount records.
//
// The same bytes are then a file in memory, converted with positioned reads from its start and
// from a point inside it, directly and through record spans that end, or begin, at that point
// or hold the whole file: each must give what the direct conversion gives.

#include "dirmodel.h"
#include "fuzzsupport.h"
#include "mltconversion.h"
#include "mltreference.h"
#include "recordspan.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QHashFunctions>

#include <algorithm>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The run's one data file, holding bytes.
int dataFileWith(const char *bytes, qsizetype size)
{
    static const int fd = [] {
        const QByteArray path = QFile::encodeName(
            memoryFolder("velk-fuzz-convert")->filePath(QStringLiteral("designs.bin")));
        return ::open(path.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    }();
    FUZZ_CHECK(fd >= 0, "a data file in memory");
    FUZZ_CHECK(::ftruncate(fd, 0) == 0, "the data file emptied");
    FUZZ_CHECK(size == 0 || ::pwrite(fd, bytes, size_t(size), 0) == size, "the data written");
    return fd;
}

// The design at offset converted through a span of [spanOffset, spanOffset + spanLength)
// gives the direct conversion's result and bytes.
void checkSpan(int fd, qint64 spanOffset, qint64 spanLength, qint64 offset, qint32 recordCount,
               MltConversion::Result result, const QByteArray &mlt)
{
    RecordSpan span;
    FUZZ_CHECK(span.read(fd, spanOffset, spanLength), "the span read");
    QByteArray fromSpan;
    FUZZ_CHECK(span.convert(fd, offset, recordCount, fromSpan) == result,
               "the span's result is the direct conversion's");
    FUZZ_CHECK(fromSpan == mlt, "the span's bytes are the direct conversion's");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    char countBytes[4] = {};
    std::memcpy(countBytes, data, std::min<size_t>(size, 4));
    const qint32 recordCount = qFromLittleEndian<qint32>(countBytes);
    const char *recordBytes = reinterpret_cast<const char *>(data) + std::min<size_t>(size, 4);
    const qsizetype recordSize = size > 4 ? qsizetype(size - 4) : 0;
    QByteArray records = QByteArray::fromRawData(recordBytes, recordSize);

    QBuffer buffer(&records);
    // Unbuffered: the conversion reads in blocks of its own, and under the sanitizers the
    // device's buffer cost an allocation and a copy per input.
    buffer.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    QDataStream designData(&buffer);
    designData.setByteOrder(QDataStream::LittleEndian);
    const QByteArray mlt = DirModel::convertDesign(designData, recordCount);

    checkMlt(mlt);
    const MltReference::Records expected = MltReference::recordsIn(recordBytes, recordSize,
                                                                   recordCount);
    FUZZ_CHECK(mlt == MltReference::mltOf(expected.records),
               "the distinct entries of the whole records, in order");
    FUZZ_CHECK(buffer.pos() == expected.endPosition,
               "the stream stops just after the records read");
    FUZZ_CHECK((designData.status() == QDataStream::Ok) == expected.complete,
               "ReadPastEnd exactly when the data ran out");

    using Result = MltConversion::Result;
    const int fd = dataFileWith(recordBytes, recordSize);
    QByteArray direct;
    const Result result = MltConversion::convertAt(fd, 0, recordCount, direct);
    FUZZ_CHECK(direct == mlt, "positioned reads give the stream's bytes");
    FUZZ_CHECK((result == Result::Complete) == expected.complete,
               "positioned reads are complete exactly when the stream is");
    FUZZ_CHECK(result != Result::ReadError, "a file in memory reads");

    // A point inside the data, drawn from the data itself.
    const qint64 cut = qint64(qHashBits(recordBytes, size_t(recordSize)) % size_t(recordSize + 1));
    checkSpan(fd, 0, recordSize, 0, recordCount, result, direct);
    checkSpan(fd, 0, cut, 0, recordCount, result, direct);
    checkSpan(fd, cut, recordSize - cut, 0, recordCount, result, direct);

    QByteArray fromCut;
    const Result cutResult = MltConversion::convertAt(fd, cut, recordCount, fromCut);
    checkMlt(fromCut);
    checkSpan(fd, 0, recordSize, cut, recordCount, cutResult, fromCut);
    checkSpan(fd, cut, (recordSize - cut) / 2, cut, recordCount, cutResult, fromCut);
    return 0;
}
