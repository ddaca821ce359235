/*
 * Checks DirModel::convertDesign, which turns a design's little-endian records into the bytes of a
 * .mlt: a zero header, then one 12-byte entry for each distinct record, in order of first
 * appearance. convert() uses small hand-made cases, matchesPlainConversion() compares large seeded
 * designs with a simple loop kept here, and eachCallStandsAlone() converts two designs from one
 * stream. DesignData supplies that stream over memory or a file, and the cases run on both. Stream
 * status and position are checked besides the bytes, since the next design is read from where the
 * last one ended.
 */
#include "dirmodel.h"
#include "mltreference.h"
#include "storewriter.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QHash>
#include <QList>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <limits>
#include <memory>

namespace {

// The arguments follow the order in which the values stand in the stream.
ComponentRecord record(qint32 kind, qint32 a, qint32 b, qint32 c, qint32 d, qint32 skipped = 0,
                       qint32 extra = 0)
{
    return ComponentRecord{kind, a, b, c, d, skipped, extra};
}

// Record lengths differ, 28 bytes for kind 1 and 24 for other kinds, so an offset cannot be worked
// out from a record count alone.
QByteArray bytesOf(const QList<ComponentRecord> &records)
{
    QByteArray bytes;
    for (const ComponentRecord &r : records)
        bytes += StoreWriter::recordBytes(r);
    return bytes;
}

// The conversion as a plain loop, value by value through QDataStream, with a QHash of lists
// for the entries seen; it stops at the first record that is not there whole.
QByteArray plainConversion(QDataStream &in, qint32 recordCount)
{
    using Entry = std::array<qint16, 6>; // valueB, valueC, valueD, valueA, 1, extraValue
    QHash<quint32, QList<Entry>> seen;
    QByteArray mlt;
    QDataStream out(&mlt, QIODevice::WriteOnly);
    // QDataStream writes big-endian unless told otherwise.
    out.setByteOrder(QDataStream::LittleEndian);
    // The header is written before any record is read, so a design without records still gives
    // four zero bytes.
    out << qint32(0);
    for (qint32 i = 0; i < recordCount; ++i) {
        // extra stays 0 for kinds other than 1, and that 0 goes into the entry.
        qint32 kind, a, b, c, d, skipped, extra = 0;
        in >> kind >> a >> b >> c >> d >> skipped;
        if (kind == 1)
            in >> extra;
        // A failed read leaves zeros in the values, so a record cut short must be dropped here or
        // it would be written as a real one.
        if (in.status() != QDataStream::Ok)
            break;
        // Duplicates are judged after narrowing to 16 bits: 0x10001 becomes 1, and 65535 becomes
        // -1. kind and skipped are left out, so they cannot tell two records apart.
        const Entry entry{qint16(b), qint16(c), qint16(d), qint16(a), 1, qint16(extra)};
        // valueB fills the low half of the key and valueC the high half: 2 and 3 give 0x00030002.
        // Without the quint16 casts the sign bits of a negative valueB would overwrite valueC's
        // half.
        QList<Entry> &bucket = seen[quint16(b) | quint32(quint16(c)) << 16];
        // An equal key is not enough, as valueA, valueD and extraValue may still differ;
        // contains() compares all six values.
        if (bucket.contains(entry))
            continue;
        bucket.append(entry);
        // The file has valueA first, though the entry keeps it fourth. Values 1, 2, 3, 4 with
        // extraValue 5 are written as 1 2 3 4 1 5.
        out << entry[3] << entry[0] << entry[1] << entry[2] << entry[4] << entry[5];
    }
    return mlt;
}

} // namespace

enum class Source { Buffer, File };
// The metatype lets the test table store the type as a column. The macro must stand at global
// scope, so the unnamed namespace is closed around it.
Q_DECLARE_METATYPE(Source)
Q_DECLARE_METATYPE(QDataStream::Status)
Q_DECLARE_METATYPE(QList<ComponentRecord>)

namespace {

// A little-endian stream over bytes, through a QBuffer or a (buffered) QFile, positioned at
// start.
class DesignData
{
    QTemporaryDir folder; // for a file source; outlives the file opened in it

public:
    DesignData(Source source, const QByteArray &bytes, qint64 start)
    {
        if (source == Source::Buffer) {
            auto *buffer = new QBuffer;
            buffer->setData(bytes);
            device.reset(buffer);
        } else {
            const QString path = folder.filePath(QStringLiteral("designs.bin"));
            QFile file(path);
            // A short write stops the program, since a truncated file would pass for one of the
            // cut-short cases.
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                qFatal("cannot write %s", qPrintable(path));
            // Closing flushes the data before a second QFile opens the same path.
            file.close();
            device.reset(new QFile(path));
        }
        if (!device->open(QIODevice::ReadOnly) || !device->seek(start))
            qFatal("cannot open the design data");
        // The stream keeps only a plain pointer. device is declared before stream and so is
        // destroyed after it.
        stream.setDevice(device.get());
        stream.setByteOrder(QDataStream::LittleEndian);
    }

    std::unique_ptr<QIODevice> device;
    QDataStream stream;
};

void addForBothSources(const QByteArray &name, const QByteArray &prefix, const QByteArray &data,
                       qint32 recordCount, const QByteArray &expected, qint64 consumed,
                       QDataStream::Status status = QDataStream::Ok)
{
    for (Source source : {Source::Buffer, Source::File}) {
        // The suffix keeps the two rows of one case apart in the results.
        QTest::newRow((name + (source == Source::Buffer ? " [buffer]" : " [file]")).constData())
            << source << prefix << data << recordCount << expected << consumed << status;
    }
}

// Seeded pseudo-random designs of one shape.
struct DesignShape
{
    // A small valueRange makes equal entries common, and a large one makes them rare. With
    // fixedValueB the bucket key varies through valueC alone.
    int records;
    QList<qint32> kinds; // drawn from for every record
    quint32 valueRange;  // values are drawn below it, before noise above bit 15
    bool noiseAboveBit15;
    bool fixedValueB;
};

QList<ComponentRecord> randomDesign(quint32 seed, const DesignShape &shape)
{
    // The fixed seed gives the same design on each run, so a failing row can be repeated.
    QRandomGenerator random(seed);
    auto value = [&] {
        // The result is below valueRange, so even 1u << 31 gives at most 2^31-1, which fits in
        // qint32.
        qint32 v = qint32(random.bounded(shape.valueRange));
        if (shape.noiseAboveBit15)
            v ^= qint32(random.generate() & 0xFFFF0000u);
        return v;
    };
    QList<ComponentRecord> records;
    for (int i = 0; i < shape.records; ++i) {
        ComponentRecord r;
        r.kind = shape.kinds.at(int(random.bounded(quint32(shape.kinds.size()))));
        r.valueA = value();
        r.valueB = shape.fixedValueB ? 0 : value();
        r.valueC = value();
        r.valueD = value();
        // Drawn from the full range, so comparing skippedValue by mistake would make nearly all
        // repeats look distinct.
        r.skippedValue = qint32(random.generate());
        r.extraValue = value();
        records.append(r);
    }
    return records;
}

} // namespace

class TestConvertDesign : public QObject
{
    Q_OBJECT

private slots:
    void convert_data();
    void convert();
    void matchesPlainConversion_data();
    void matchesPlainConversion();
    void eachCallStandsAlone_data();
    void eachCallStandsAlone();
};

void TestConvertDesign::convert_data()
{
    QTest::addColumn<Source>("source");
    QTest::addColumn<QByteArray>("prefix"); // data before the design's first record
    QTest::addColumn<QByteArray>("data");   // the design's records, and whatever follows
    QTest::addColumn<qint32>("recordCount");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<qint64>("consumed"); // bytes read past the prefix; -1: not checked
    QTest::addColumn<QDataStream::Status>("status");

    // x takes 28 bytes in the stream, y and z 24 each; the consumed counts below are sums of
    // these.
    const ComponentRecord x = record(1, 1, 2, 3, 4, 99, 5);
    const ComponentRecord y = record(0, 6, 7, 8, 9);
    const ComponentRecord z = record(2, 10, 11, 12, 13);
    const QByteArray noPrefix;
    // 28 + 3 = 31 bytes, so the design starts at an odd offset and not on a record boundary.
    const QByteArray prefix = bytesOf({record(1, 50, 51, 52, 53, 0, 54)}) + "pad";
    const QByteArray header(4, '\0');

    addForBothSources("kind 1: worked example", noPrefix, bytesOf({x}), 1,
                      QByteArray::fromHex("00000000 0100 0200 0300 0400 0100 0500"), 28);
    addForBothSources("kind 0: no extraValue read", noPrefix, bytesOf({record(0, 1, 2, 3, 4, 99)}),
                      1, QByteArray::fromHex("00000000 0100 0200 0300 0400 0100 0000"), 24);
    // y carries no extraValue. Reading one would swallow "more" and end at 56 instead of 28 + 24 =
    // 52.
    addForBothSources("after other data, followed by more", prefix, bytesOf({x, y}) + "more", 2,
                      MltReference::mltOf({x, y}), 52);

    // With nothing to convert the stream must not move, hence 0 consumed.
    for (qint32 count : {0, -1, std::numeric_limits<qint32>::min()}) {
        addForBothSources("recordCount " + QByteArray::number(count), prefix, bytesOf({x}), count,
                          header, 0);
    }

    // Only kind 1 on all 32 bits carries extraValue; the records after these show that nothing
    // more was read for them.
    for (qint32 kind : {2, 0x10001, -1, std::numeric_limits<qint32>::min() + 1}) {
        const ComponentRecord r = record(kind, 1, 2, 3, 4, 5, 6);
        addForBothSources("kind " + QByteArray::number(kind) + " is 24 bytes", noPrefix,
                          bytesOf({r, x, r}), 3, MltReference::mltOf({r, x}), 24 + 28 + 24);
    }

    // The entry does not hold the kind, so a stored extraValue of 0 and an absent one give the
    // same entry.
    const ComponentRecord noExtra = record(1, 1, 2, 3, 4, 0, 0);
    for (qint32 kind : {0, 2}) {
        addForBothSources("kind 1 with extraValue 0 equals kind " + QByteArray::number(kind),
                          noPrefix, bytesOf({noExtra, record(kind, 1, 2, 3, 4, 7)}), 2,
                          MltReference::mltOf({noExtra}), 52);
    }
    addForBothSources("differing in skippedValue only", noPrefix,
                      bytesOf({x, record(1, 1, 2, 3, 4, -7, 5), record(1, 1, 2, 3, 4, 0, 5)}), 3,
                      MltReference::mltOf({x}), 84);

    // Above bit 15 nothing counts, in any of the retained values.
    const QList<ComponentRecord> aboveBit15 = {
        record(1, 1 + 0x10000, 2, 3, 4, 99, 5),    record(1, 1, 2 - 0x20000, 3, 4, 99, 5),
        record(1, 1, 2, 3 + 0x7FFF0000, 4, 99, 5), record(1, 1, 2, 3, 4 | 0x80000000, 99, 5),
        record(1, 1, 2, 3, 4, 99, 5 + 0x10000),
    };
    // In the order of the list above: record i differs from x in fields[i]. For valueB, 2 -
    // 0x20000 is 0xFFFE0002, whose low half is still 2.
    const char *fields[] = {"valueA", "valueB", "valueC", "valueD", "extraValue"};
    for (int i = 0; i < aboveBit15.size(); ++i) {
        addForBothSources(QByteArray("differing above bit 15 in ") + fields[i], noPrefix,
                          bytesOf({x, aboveBit15[i]}), 2, MltReference::mltOf({x}), 56);
    }
    addForBothSources("-1 equals 65535", noPrefix,
                      bytesOf({record(1, -1, -1, -1, -1, 0, -1),
                               record(1, 65535, 65535, 65535, 65535, 0, 65535)}),
                      2, QByteArray::fromHex("00000000 ffff ffff ffff ffff 0100 ffff"), 56);

    addForBothSources("identical records", noPrefix, bytesOf({y, y, y, y, y}), 5,
                      MltReference::mltOf({y}), 5 * 24);
    // Some differ in a single value: the fifth record has x's values but extraValue 0 instead of
    // 5.
    const QList<ComponentRecord> distinct = {
        x, y, z, record(0, 1, 2, 3, 5), record(1, 1, 2, 3, 4), record(-4, -5, -6, -7, -8)};
    addForBothSources("all distinct", noPrefix, bytesOf(distinct), 6, MltReference::mltOf(distinct),
                      -1);
    // Entries keep the order of first appearance, and skipped repeats still count as bytes
    // consumed.
    addForBothSources("X Y X Z Y", noPrefix, bytesOf({x, y, x, z, y}), 5,
                      MltReference::mltOf({x, y, z}), 28 + 24 + 28 + 24 + 24);
    // All four have valueB 2 and valueC 3 and so share a bucket. The second pass over them must
    // find each one wherever it stands there.
    const QList<ComponentRecord> oneKey = {record(0, 1, 2, 3, 4), record(0, 9, 2, 3, 4),
                                           record(0, 1, 2, 3, 9), record(1, 1, 2, 3, 4, 0, 9)};
    addForBothSources("same bucketKey, different entries", noPrefix, bytesOf(oneKey + oneKey), 8,
                      MltReference::mltOf(oneKey), -1);

    // A design cut short by the end of the data: the records read whole, and no more.
    addForBothSources("no data at all", noPrefix, QByteArray(), 1, header, 0,
                      QDataStream::ReadPastEnd);
    addForBothSources("ends at a record boundary", noPrefix, bytesOf({x, y}), 5,
                      MltReference::mltOf({x, y}), -1, QDataStream::ReadPastEnd);
    addForBothSources("ends inside kind", noPrefix, bytesOf({x, y}) + QByteArray(2, '\0'), 3,
                      MltReference::mltOf({x, y}), -1, QDataStream::ReadPastEnd);
    // 14 of y's 24 bytes remain: three whole values and half of the fourth.
    addForBothSources("ends inside a 24-byte record", noPrefix, bytesOf({x, y}).chopped(10), 2,
                      MltReference::mltOf({x}), -1, QDataStream::ReadPastEnd);
    // The 24 bytes left would make a complete record of another kind, but kind 1 without its
    // extraValue is not whole.
    addForBothSources("ends before extraValue", noPrefix,
                      bytesOf({y, record(1, 0, 0, 0, 0)}).chopped(4), 2, MltReference::mltOf({y}),
                      -1, QDataStream::ReadPastEnd);
    // The count cannot be trusted for sizing: 2^31-1 entries of 12 bytes would need about 24 GiB,
    // while three records are present.
    addForBothSources("recordCount 2^31-1 on short data", prefix, bytesOf({x, y, z}),
                      std::numeric_limits<qint32>::max(), MltReference::mltOf({x, y, z}), -1,
                      QDataStream::ReadPastEnd);
}

void TestConvertDesign::convert()
{
    QFETCH(Source, source);
    QFETCH(QByteArray, prefix);
    QFETCH(QByteArray, data);
    QFETCH(qint32, recordCount);
    QFETCH(QByteArray, expected);
    QFETCH(qint64, consumed);
    QFETCH(QDataStream::Status, status);

    DesignData in(source, prefix + data, prefix.size());
    // Hex text makes a mismatch readable, with the differing byte visible.
    QCOMPARE(DirModel::convertDesign(in.stream, recordCount).toHex(' '), expected.toHex(' '));
    QCOMPARE(in.stream.status(), status);
    // QDataStream does not read ahead by itself, so the device's position is also the stream's.
    if (consumed >= 0)
        QCOMPARE(in.device->pos(), qint64(prefix.size()) + consumed);
}

void TestConvertDesign::matchesPlainConversion_data()
{
    QTest::addColumn<Source>("source");
    QTest::addColumn<QList<ComponentRecord>>("records");
    QTest::addColumn<int>("cutAt"); // bytes of the records present; -1: all, then more data

    // Kind 1 stands twice, so about a third of the records have 28 bytes. 0x10001 and -1 must be
    // treated like 0 and 2.
    const QList<qint32> mixedKinds = {0, 1, 1, 2, 0x10001, -1};
    // A range of 3 allows at most 3^5 = 243 different entries among 3000 records. The cut at 5000
    // * 26 + 7 = 130007 bytes falls after at least 4643 whole records of 28 bytes and at most 5416
    // of 24, so inside the second block of 4096 for any mix of kinds.
    const struct
    {
        const char *name;
        quint32 seed;
        DesignShape shape;
        int cutAt;
    } designs[] = {
        {"many repeats", 11, {3000, mixedKinds, 3, false, false}, -1},
        {"repeats under noise above bit 15", 12, {3000, mixedKinds, 4, true, false}, -1},
        {"all distinct", 13, {3000, mixedKinds, 1u << 31, false, false}, -1},
        {"valueB fixed, valueC varied", 14, {3000, {0, 1}, 1u << 16, false, true}, -1},
        // Several read blocks of 4096 records, with 24- and 28-byte records so that the
        // blocks' ends cut records.
        {"several blocks, some repeats", 15, {13000, mixedKinds, 24, false, false}, -1},
        {"several blocks, all distinct", 16, {13000, mixedKinds, 1u << 16, true, false}, -1},
        {"several blocks, all kind 1", 17, {9000, {1}, 1u << 16, false, false}, -1},
        {"cut short inside the second block",
         18,
         {9000, mixedKinds, 8, false, false},
         5000 * 26 + 7},
    };
    for (const auto &design : designs) {
        const QList<ComponentRecord> records = randomDesign(design.seed, design.shape);
        for (Source source : {Source::Buffer, Source::File}) {
            QTest::addRow("%s [%s]", design.name, source == Source::Buffer ? "buffer" : "file")
                << source << records << design.cutAt;
        }
    }
}

// Pseudo-random designs give what the plain loop gives, leave the stream where it leaves it,
// and have the shape of a .mlt file: a zero header, whole entries, each holding 1 as its
// fifth value.
void TestConvertDesign::matchesPlainConversion()
{
    QFETCH(Source, source);
    QFETCH(QList<ComponentRecord>, records);
    QFETCH(int, cutAt);

    const QByteArray prefix = bytesOf({record(0, 1, 2, 3, 4)});
    QByteArray data = bytesOf(records);
    // The record added after a complete design lies beyond recordCount, so reading too far shows
    // in the position.
    data = cutAt >= 0 ? data.left(cutAt) : data + bytesOf({record(1, 7, 7, 7, 7)});
    const qint32 recordCount = qint32(records.size());

    // The plain loop reads from memory in both rows; only the conversion under test changes its
    // source.
    DesignData plainIn(Source::Buffer, prefix + data, prefix.size());
    const QByteArray expected = plainConversion(plainIn.stream, recordCount);
    DesignData in(source, prefix + data, prefix.size());
    const QByteArray mlt = DirModel::convertDesign(in.stream, recordCount);

    // The sizes are compared first because the QVERIFY after it reports no contents.
    QCOMPARE(mlt.size(), expected.size());
    QVERIFY(mlt == expected);
    QCOMPARE(in.stream.status(), plainIn.stream.status());
    // For a design cut short only the status is compared, not the position.
    if (cutAt < 0)
        QCOMPARE(in.device->pos(), qint64(prefix.size() + bytesOf(records).size()));

    QCOMPARE(mlt.left(4), QByteArray(4, '\0'));
    QCOMPARE((mlt.size() - 4) % 12, 0);
    // The fifth value lies 8 bytes into its entry, after the 4-byte header: offsets 12, 24, 36 and
    // so on.
    for (qsizetype at = 4 + 8; at < mlt.size(); at += 12)
        QCOMPARE(mlt.mid(at, 2), QByteArray::fromHex("0100"));
}

void TestConvertDesign::eachCallStandsAlone_data()
{
    QTest::addColumn<Source>("source");
    QTest::newRow("buffer") << Source::Buffer;
    QTest::newRow("file") << Source::File;
}

// Two designs back to back, converted one after the other from one stream: an entry they share
// is in both results, and converting the first again gives the same bytes.
void TestConvertDesign::eachCallStandsAlone()
{
    QFETCH(Source, source);

    const ComponentRecord x = record(1, 1, 2, 3, 4, 0, 5);
    const ComponentRecord y = record(0, 6, 7, 8, 9);
    const ComponentRecord z = record(2, 10, 11, 12, 13);
    // 28 + 24 + 28 = 80 bytes. The repeated x gives no entry but must still be read, or the second
    // call would start on it.
    const QList<ComponentRecord> first = {x, y, x};
    const QList<ComponentRecord> second = {y, z, y};
    DesignData in(source, bytesOf(first + second), 0);

    const QByteArray firstMlt = DirModel::convertDesign(in.stream, 3);
    QCOMPARE(firstMlt.toHex(' '), MltReference::mltOf({x, y}).toHex(' '));
    // y was already seen by the first call and must appear again, so no entries may be remembered
    // between calls.
    QCOMPARE(DirModel::convertDesign(in.stream, 3).toHex(' '),
             MltReference::mltOf({y, z}).toHex(' '));
    QVERIFY(in.stream.atEnd());

    // Moving the device is enough to restart, as the stream has no buffer of its own and its
    // status is still Ok.
    QVERIFY(in.device->seek(0));
    QCOMPARE(DirModel::convertDesign(in.stream, 3), firstMlt);
}

QTEST_MAIN(TestConvertDesign)
#include "tst_convertdesign.moc"
