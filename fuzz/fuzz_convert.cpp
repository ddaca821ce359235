// The conversion on an arbitrary record count (the first 4 bytes) and arbitrary record bytes
// (the rest), read through a QBuffer over the input itself. The result must be the distinct
// entries of the records that lie whole in the data, and the stream must stop just after them,
// or at the end of the data with ReadPastEnd when it ran out before recordCount records.

#include "dirmodel.h"
#include "fuzzsupport.h"
#include "mltreference.h"

#include <QBuffer>
#include <QDataStream>

#include <algorithm>
#include <cstring>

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
    return 0;
}
