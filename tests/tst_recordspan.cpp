/*
 * Checks the conversion of a design's records through a span, a stretch of the data file read in
 * one go. The tests read a span from a descriptor, convert a design given by offset and record
 * count, and expect the result code and bytes that MltConversion::convertAt() gives on the same
 * descriptor. The span may miss the design, hold part of it or be empty, and none of that may
 * change the outcome. extentOf(), tested last, chooses which stretch to read for a group of
 * designs.
 */
#include "mltconversion.h"
#include "mltreference.h"
#include "recordspan.h"
#include "storewriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using Result = MltConversion::Result;
// The data tables below carry these types as columns, which Qt Test does through the meta-type
// system.
Q_DECLARE_METATYPE(Result)
Q_DECLARE_METATYPE(RecordSpan::Design)
Q_DECLARE_METATYPE(std::vector<RecordSpan::Design>)

namespace {

constexpr qint64 Largest = std::numeric_limits<qint64>::max();

// The sixth field stays 0, and extra comes last, as extraValue. Records of kind 1 are 28 bytes
// long in the file; the other kinds used here take 24.
ComponentRecord record(qint32 kind, qint32 a, qint32 b, qint32 c, qint32 d, qint32 extra = 0)
{
    return ComponentRecord{kind, a, b, c, d, 0, extra};
}

QByteArray bytesOf(const QList<ComponentRecord> &records)
{
    QByteArray bytes;
    for (const ComponentRecord &r : records)
        bytes += StoreWriter::recordBytes(r);
    return bytes;
}

// Many records of both lengths with repeats among them.
QList<ComponentRecord> largeDesign(int count)
{
    QList<ComponentRecord> records;
    for (int i = 0; i < count; ++i)
        records.append(record(i % 3 == 0 ? 1 : 0, i % 5000, i % 7, i, 3, i % 11));
    return records;
}

// The records of the store below, their designs back to back: x y x | y z w y | l1 l2 l3 |
// x z, 316 bytes.
const ComponentRecord x = record(1, 1, 2, 3, 4, 5);
const ComponentRecord y = record(0, 6, 7, 8, 9);
const ComponentRecord z = record(2, 10, 11, 12, 13);
const ComponentRecord w = record(1, 6, 7, 8, 9, 1);
const ComponentRecord l1 = record(1, 20, 21, 22, 23, 24);
const ComponentRecord l2 = record(1, 30, 31, 32, 33, 34);
// The offsets below follow from the record lengths: 28 + 24 + 28 = 80, then 24 + 24 + 28 + 24 =
// 100 more to 180, then 3 * 28 = 84 more to 264. Changing a record's kind or the order here moves
// them.
const QByteArray store = bytesOf({x, y, x, y, z, w, y, l1, l2, l1, x, z});
constexpr qint64 Second = 80;  // y z w y
constexpr qint64 Third = 180;  // l1 l2 l1, all 28 bytes
constexpr qint64 Fourth = 264; // x z, then the file's end at 316

// A file of the test's own, open for reading.
class DataFile
{
public:
    explicit DataFile(const QByteArray &bytes)
    {
        const QString path = folder.filePath(QStringLiteral("designs.bin"));
        QFile file(path);
        // qFatal() ends the whole run, whereas a failed QVERIFY would only return from the
        // constructor and let the test go on.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        // Flushes Qt's buffer, so that the separate descriptor opened next sees all the bytes.
        file.close();
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            qFatal("cannot open %s", qPrintable(path));
    }
    // The body runs before the folder member is destroyed, so the descriptor is closed before the
    // file is deleted.
    ~DataFile() { ::close(fd); }
    Q_DISABLE_COPY_MOVE(DataFile)

    QTemporaryDir folder;
    int fd = -1;
};

// An open folder: every read of it fails (EISDIR), for root too.
class FolderFd
{
public:
    FolderFd()
        : fd(::open(QFile::encodeName(folder.path()).constData(),
                    O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (fd < 0)
            qFatal("cannot open a folder");
    }
    ~FolderFd() { ::close(fd); }
    Q_DISABLE_COPY_MOVE(FolderFd)

    QTemporaryDir folder;
    // Must stay declared after folder: members are initialised in declaration order, and opening
    // this descriptor needs the folder's path.
    int fd;
};

// The .mlt bytes of the records that lie whole in data from offset on.
QByteArray expectedMlt(const QByteArray &data, qint64 offset, qint32 recordCount)
{
    // No record starts outside the data, so the expected output is the four zero bytes that a
    // design without records gives.
    if (offset < 0 || offset >= data.size())
        return QByteArray(4, '\0');
    const QByteArray from = data.mid(offset);
    return MltReference::mltOf(
        MltReference::recordsIn(from.constData(), from.size(), recordCount).records);
}

} // namespace

class TestRecordSpan : public QObject
{
    Q_OBJECT

private slots:
    void convert_data();
    void convert();
    void readError_data();
    void readError();
    void reusedAcrossReads();
    void extent_data();
    void extent();
};

void TestRecordSpan::convert_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<qint64>("spanOffset");
    QTest::addColumn<qint64>("spanLength");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint32>("recordCount");
    QTest::addColumn<Result>("result");
    QTest::addColumn<qint64>("spanSize"); // the bytes the span holds

    const qint64 end = store.size();
    QTest::newRow("first design") << store << qint64(0) << end << qint64(0) << 3 << Result::Complete
                                  << end;
    QTest::newRow("inside the span")
        << store << qint64(0) << end << Second << 4 << Result::Complete << end;
    QTest::newRow("exactly the span")
        << store << Second << Third - Second << Second << 4 << Result::Complete << Third - Second;
    // The span holds y and z whole but only 2 bytes of w, which runs from 128 to 156.
    QTest::newRow("straddling the span's end")
        << store << qint64(0) << qint64(130) << Second << 4 << Result::Complete << qint64(130);
    // Only 2 bytes of l1 are held, too few to tell its kind and so its length.
    QTest::newRow("span ends inside kind")
        << store << qint64(0) << Third + 2 << Third << 3 << Result::Complete << Third + 2;
    // l2 starts at 208 and the span ends at 218, after its kind but inside its other fields.
    QTest::newRow("long record across the span's end")
        << store << qint64(0) << Third + 28 + 10 << Third << 3 << Result::Complete
        << Third + 28 + 10;
    // The 24 held bytes of l2 would be a whole record of another kind; being of kind 1, it needs
    // the 4 after them too.
    QTest::newRow("span ends before extraValue") << store << qint64(0) << Third + 28 + 24 << Third
                                                 << 3 << Result::Complete << Third + 28 + 24;
    QTest::newRow("beyond the span")
        << store << qint64(0) << Second << Third << 3 << Result::Complete << Second;
    QTest::newRow("before the span")
        << store << Third << Fourth - Third << qint64(0) << 3 << Result::Complete << Fourth - Third;
    QTest::newRow("empty span") << store << qint64(0) << qint64(0) << Second << 4
                                << Result::Complete << qint64(0);
    // Reading past the file's end succeeds and yields nothing, whereas the negative offset in the
    // next row makes read() fail. The design must convert after either.
    QTest::newRow("span past the file's end")
        << store << end + 100 << qint64(100) << Second << 4 << Result::Complete << qint64(0);
    QTest::newRow("span at a negative offset")
        << store << qint64(-10) << qint64(100) << Second << 4 << Result::Complete << qint64(0);
    QTest::newRow("cut short at the file's end")
        << store << qint64(0) << end << Fourth << 5 << Result::CutShort << end;
    QTest::newRow("cut short, the span cut by the file's end")
        << store << Fourth << qint64(1000) << Fourth << 5 << Result::CutShort << end - Fourth;
    // Removes z and the last 3 bytes of x, so 25 of the 28 bytes that x needs are left. It must
    // not be converted from those.
    QTest::newRow("cut short inside a long record")
        << store.chopped(24 + 3) << qint64(0) << end << Fourth << 2 << Result::CutShort << end - 27;
    // One byte less than above: x keeps 24 bytes, enough for the other kinds but not for kind 1.
    QTest::newRow("cut short before extraValue")
        << store.chopped(24 + 4) << qint64(0) << end << Fourth << 2 << Result::CutShort << end - 28;
    // Only nine records follow this offset. The claimed count times the record length does not fit
    // in 32 bits, so it must not be trusted as a size.
    QTest::newRow("2^31-1 records claimed")
        << store << qint64(0) << end << Second << std::numeric_limits<qint32>::max()
        << Result::CutShort << end;
    QTest::newRow("recordCount 0")
        << store << qint64(0) << end << Second << 0 << Result::Complete << end;
    QTest::newRow("recordCount -1")
        << store << qint64(0) << end << Second << -1 << Result::Complete << end;
    QTest::newRow("negative offset")
        << store << qint64(0) << end << qint64(-24) << 2 << Result::ReadError << end;
    QTest::newRow("offset past the file's end")
        << store << qint64(0) << end << end + 24 << 2 << Result::CutShort << end;
    // Two records need at least 48 bytes, but only 30 are left before the largest qint64, so
    // adding their lengths to the offset would overflow.
    QTest::newRow("offset near the largest")
        << store << qint64(0) << end << Largest - 30 << 2 << Result::CutShort << end;
    QTest::newRow("offset at the largest")
        << store << qint64(0) << end << Largest << 2 << Result::CutShort << end;
    QTest::newRow("span at a negative offset, design at the largest")
        << store << qint64(-10) << qint64(100) << Largest << 2 << Result::CutShort << qint64(0);
    QTest::newRow("span near the largest offset")
        << store << Largest - 10 << qint64(1000) << Largest - 10 << 2 << Result::CutShort
        << qint64(0);

    // More records than a span holds: the span stops at its most, and the rest is read.
    const QByteArray large = bytesOf(largeDesign(50000));
    // 16667 records of 28 bytes and 33333 of 24 make 1266668 bytes, more than one span may hold.
    QTest::newRow("a design longer than the span")
        << large << qint64(0) << qint64(large.size()) << qint64(0) << 50000 << Result::Complete
        << RecordSpan::MaxLength;
    // The first 150 records are 50 long and 100 short ones, so the design starts on a record
    // boundary at 3800, with 296 bytes of it inside the span.
    QTest::newRow("a large design from inside the span")
        << large << qint64(0) << qint64(4096) << qint64(24 * 100 + 28 * 50) << 40000
        << Result::Complete << qint64(4096);
}

// The span's conversion gives the result and bytes convertAt gives, and those are the distinct
// entries of the records that lie whole in the file.
void TestRecordSpan::convert()
{
    QFETCH(QByteArray, data);
    QFETCH(qint64, spanOffset);
    QFETCH(qint64, spanLength);
    QFETCH(qint64, offset);
    QFETCH(qint32, recordCount);
    QFETCH(Result, result);
    QFETCH(qint64, spanSize);

    const DataFile file(data);
    RecordSpan span;
    // In this table only a negative offset makes the read fail; a short or empty read still counts
    // as a success.
    QCOMPARE(span.read(file.fd, spanOffset, spanLength), spanOffset >= 0);
    QCOMPARE(span.size(), spanSize);

    // The old contents show whether the conversion replaces its output rather than adding to it.
    QByteArray mlt("stale");
    QCOMPARE(span.convert(file.fd, offset, recordCount, mlt), result);
    QByteArray direct("stale");
    QCOMPARE(MltConversion::convertAt(file.fd, offset, recordCount, direct), result);
    QCOMPARE(mlt.size(), direct.size());
    QVERIFY(mlt == direct);
    // After a read error the two conversions only have to agree with each other.
    if (result != Result::ReadError) {
        const QByteArray expected = expectedMlt(data, offset, recordCount);
        QCOMPARE(mlt.size(), expected.size());
        QVERIFY(mlt == expected);
    }
    // Neither the span's read nor the conversions may move the descriptor's file position, which
    // others using the same descriptor would notice.
    QCOMPARE(::lseek(file.fd, 0, SEEK_CUR), off_t(0));
}

void TestRecordSpan::readError_data()
{
    QTest::addColumn<bool>("folder"); // false: no descriptor at all (-1)
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint32>("recordCount");
    QTest::addColumn<Result>("result");

    for (bool folder : {true, false}) {
        const QByteArray name = folder ? "a folder" : "fd -1";
        QTest::newRow(name + ", a design") << folder << qint64(0) << 3 << Result::ReadError;
        // With no records wanted nothing has to be read, so even an unusable descriptor gives
        // Complete.
        QTest::newRow(name + ", no records") << folder << qint64(0) << 0 << Result::Complete;
    }
}

// A span that cannot be read holds nothing, and each design reads the file itself, with the
// error convertAt meets.
void TestRecordSpan::readError()
{
    QFETCH(bool, folder);
    QFETCH(qint64, offset);
    QFETCH(qint32, recordCount);
    QFETCH(Result, result);

    const FolderFd folderFd;
    const int fd = folder ? folderFd.fd : -1;
    RecordSpan span;
    QVERIFY(!span.read(fd, 0, 4096));
    QCOMPARE(span.size(), qint64(0));
    QByteArray mlt;
    QCOMPARE(span.convert(fd, offset, recordCount, mlt), result);
    QByteArray direct;
    QCOMPARE(MltConversion::convertAt(fd, offset, recordCount, direct), result);
    QCOMPARE(mlt, direct);
    // An error and an empty design leave the same four bytes, so only the result code tells them
    // apart.
    QCOMPARE(mlt, QByteArray(4, '\0'));
}

// One span read again and again, as a writer reads batch after batch: each read's designs come
// from that read, never from the bytes an earlier, longer read left in the buffer.
void TestRecordSpan::reusedAcrossReads()
{
    const DataFile file(store);
    const DataFile other(bytesOf({z, z, l2, y}));
    RecordSpan span;
    QByteArray mlt;

    QVERIFY(span.read(file.fd, 0, store.size()));
    for (const auto &[offset, count] : {std::pair<qint64, qint32>{0, 3}, {Second, 4}, {Third, 3}}) {
        QCOMPARE(span.convert(file.fd, offset, count, mlt), Result::Complete);
        QCOMPARE(mlt, expectedMlt(store, offset, count));
    }

    // These 52 bytes hold both z records and the first 4 bytes of l2. The read before it took 316
    // bytes, so anything used from beyond 52 would belong to the other file.
    QVERIFY(span.read(other.fd, 0, 52));
    QCOMPARE(span.size(), qint64(52));
    QCOMPARE(span.convert(other.fd, 0, 4, mlt), Result::Complete);
    // z comes twice in the file but is one entry in the output, at its first place.
    QCOMPARE(mlt, MltReference::mltOf({z, l2, y}));
    // At offset 48 the span holds just 4 bytes of the design, the kind of l2; the remaining bytes
    // have to come from the file.
    QCOMPARE(span.convert(other.fd, 48, 2, mlt), Result::Complete);
    QCOMPARE(mlt, MltReference::mltOf({l2, y}));
}

void TestRecordSpan::extent_data()
{
    QTest::addColumn<std::vector<RecordSpan::Design>>("designs");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("length");

    using D = RecordSpan::Design;
    const qint64 limit = 4096;
    const qint32 most = std::numeric_limits<qint32>::max();
    QTest::newRow("no designs") << std::vector<D>{} << limit << qint64(0) << qint64(0);
    // Each record is reckoned at 28 bytes, the longest it can be, since its kind is unknown until
    // it is read: 3 * 28 = 84.
    QTest::newRow("one design") << std::vector<D>{{100, 3}} << limit << qint64(100)
                                << qint64(3 * 28);
    QTest::newRow("back to back") << std::vector<D>{{0, 3}, {Second, 4}, {Third, 3}} << limit
                                  << qint64(0) << Third + 3 * 28;
    QTest::newRow("out of order") << std::vector<D>{{Third, 3}, {0, 3}, {Second, 4}} << limit
                                  << qint64(0) << Third + 3 * 28;
    // The gap is read as well: from 1000 to 3000 + 2 * 28 = 3056 is 2056 bytes.
    QTest::newRow("with gaps") << std::vector<D>{{1000, 1}, {3000, 2}} << limit << qint64(1000)
                               << qint64(2000 + 2 * 28);
    // Designs with a negative offset or a count below 1 are passed over. The other two reach from
    // 200 to 300 + 28 = 328, which is 128 bytes.
    QTest::newRow("designs that read nothing count for nothing")
        << std::vector<D>{{-1, 5}, {50, 0}, {200, 2}, {1 << 30, -3}, {300, 1}} << limit
        << qint64(200) << qint64(128);
    QTest::newRow("only designs that read nothing")
        << std::vector<D>{{-1, 5}, {50, 0}} << limit << qint64(0) << qint64(0);
    // The second design ends at 4068 + 28 = 4096, so the limit itself is still allowed.
    QTest::newRow("exactly the limit")
        << std::vector<D>{{0, 1}, {limit - 28, 1}} << limit << qint64(0) << limit;
    // The second design starts where a span from 0 has to stop. The answer is then no span at all,
    // not one for the first design alone.
    QTest::newRow("apart") << std::vector<D>{{0, 1}, {limit, 1}} << limit << qint64(0) << qint64(0);
    QTest::newRow("a large design is cut to the limit")
        << std::vector<D>{{500, 1000000}} << limit << qint64(500) << limit;
    // The large design starts at 56, inside the limit, so the span is cut rather than given up.
    QTest::newRow("a large design after small ones")
        << std::vector<D>{{0, 2}, {56, 1000000}} << limit << qint64(0) << limit;
    // The large design alone would be cut to the limit, but the other starts at 4106, out of
    // reach, so the length is 0.
    QTest::newRow("a large design before one apart")
        << std::vector<D>{{0, 1000000}, {limit + 10, 1}} << limit << qint64(0) << qint64(0);
    // Only 100 bytes lie between this offset and the largest qint64, so the end must stop there
    // instead of overflowing.
    QTest::newRow("records past the largest offset")
        << std::vector<D>{{Largest - 100, most}} << limit << Largest - 100 << qint64(100);
    QTest::newRow("the default limit") << std::vector<D>{{0, most}} << RecordSpan::DefaultLimit
                                       << qint64(0) << RecordSpan::DefaultLimit;
}

void TestRecordSpan::extent()
{
    QFETCH(std::vector<RecordSpan::Design>, designs);
    QFETCH(qint64, limit);
    QFETCH(qint64, offset);
    QFETCH(qint64, length);

    const RecordSpan::Extent extent = RecordSpan::extentOf(designs, limit);
    QCOMPARE(extent.length, length);
    // A length of 0 means there is nothing to read, and the offset is then left unchecked.
    if (length > 0)
        QCOMPARE(extent.offset, offset);
}

QTEST_MAIN(TestRecordSpan)
#include "tst_recordspan.moc"
