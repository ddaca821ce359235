// The conversion on an arbitrary record count (the first 4 bytes) and arbitrary record bytes
// (the rest), read through a QBuffer. The result must be the distinct entries of the records
// that lie whole in the data, and the stream must stop just after them, or at the end of the
// data with ReadPastEnd when it ran out before recordCount records.

#include "dirmodel.h"
#include "fuzzsupport.h"

#include <QBuffer>
#include <QDataStream>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>

namespace {

struct Expected
{
    QByteArray mlt;
    qint64 endPosition;
    bool complete; // recordCount whole records were there
};

// The records read one by one straight from the bytes, each entry kept unless an equal one
// was kept before.
Expected expectedConversion(const QByteArray &records, qint32 recordCount)
{
    Expected expected{QByteArray(4, '\0'), 0, true};
    std::unordered_set<std::string> kept;
    for (qint32 i = 0; i < recordCount; ++i) {
        const qint64 at = expected.endPosition;
        const auto *record = reinterpret_cast<const uchar *>(records.constData() + at);
        const bool hasExtra = records.size() - at >= 4 && qFromLittleEndian<qint32>(record) == 1;
        if (records.size() - at < (hasExtra ? 28 : 24)) {
            expected.complete = false;
            expected.endPosition = records.size();
            break;
        }
        std::string entry(12, '\0');
        for (int value = 0; value < 4; ++value) {
            qToLittleEndian(qint16(qFromLittleEndian<qint32>(record + 4 + 4 * value)),
                            entry.data() + 2 * value);
        }
        qToLittleEndian(qint16(1), entry.data() + 8);
        qToLittleEndian(qint16(hasExtra ? qFromLittleEndian<qint32>(record + 24) : 0),
                        entry.data() + 10);
        if (kept.insert(entry).second)
            expected.mlt.append(entry.data(), 12);
        expected.endPosition = at + (hasExtra ? 28 : 24);
    }
    return expected;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    char countBytes[4] = {};
    std::memcpy(countBytes, data, std::min<size_t>(size, 4));
    const qint32 recordCount = qFromLittleEndian<qint32>(countBytes);
    QByteArray records;
    if (size > 4)
        records = QByteArray(reinterpret_cast<const char *>(data) + 4, qsizetype(size - 4));

    QBuffer buffer(&records);
    buffer.open(QIODevice::ReadOnly);
    QDataStream designData(&buffer);
    designData.setByteOrder(QDataStream::LittleEndian);
    const QByteArray mlt = DirModel::convertDesign(designData, recordCount);

    checkMlt(mlt);
    const Expected expected = expectedConversion(records, recordCount);
    FUZZ_CHECK(mlt == expected.mlt, "the distinct entries of the whole records, in order");
    FUZZ_CHECK(buffer.pos() == expected.endPosition,
               "the stream stops just after the records read");
    FUZZ_CHECK((designData.status() == QDataStream::Ok) == expected.complete,
               "ReadPastEnd exactly when the data ran out");
    return 0;
}
