// velk-fuzz-seeds FOLDER: writes the seed inputs of each fuzz target into FOLDER/<target>/,
// made from stores that our StoreWriter builds and payloads that our DragPayload writes.

#include "dragpayload.h"
#include "mltconversion.h"
#include "storewriter.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QMimeData>

#include <climits>
#include <cstdio>
#include <memory>

namespace {

QList<ComponentRecord> components(int distinct, int copies)
{
    QList<ComponentRecord> records;
    for (int copy = 0; copy < copies; ++copy) {
        for (int i = 0; i < distinct; ++i) {
            const qint32 kind = i % 3 == 0 ? 1 : i % 3 == 1 ? 0 : 65537;
            records.append({kind, i, i * 7 % 300, i % 11 - 5, 0x10000 + i % 4, copy, i % 5});
        }
    }
    return records;
}

// A store of a few groups, subgroups and designs, with names that are empty, long, or hold
// bytes 80 to FF and separators.
StoreWriter sampleStore()
{
    StoreWriter store;
    store.addDesign("Kitchens", "Galley", "Compact", components(6, 2));
    store.addDesign("Kitchens", "Island", "Bar \xe9", components(3, 1));
    store.addDesign("G\xe4rten", "", "", components(1, 3));
    store.addDesign("Kitchens", "Galley", QByteArray(127, 'n'), components(9, 1));
    store.addDesign("..", "a/b", "c\\d", components(2, 1));
    return store;
}

QByteArray payloadBytes(const DragPayload &payload)
{
    const std::unique_ptr<QMimeData> data(payload.toMimeData());
    return data->data(DragPayload::mimeType);
}

QByteArray littleEndian32(qint32 value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << value;
    return bytes;
}

// A drop input: the payload's length, the payload, then the design data file.
QByteArray dropInput(const QByteArray &payload, const QByteArray &data)
{
    const quint16 length = quint16(payload.size());
    return QByteArray(1, char(length & 0xFF)) + char(length >> 8) + payload + data;
}

QByteArray recordsOf(const QList<ComponentRecord> &records)
{
    QByteArray bytes;
    for (const ComponentRecord &record : records)
        bytes += StoreWriter::recordBytes(record);
    return bytes;
}

bool writeSeeds(const QString &folder, const QList<QByteArray> &seeds)
{
    if (!QDir().mkpath(folder))
        return false;
    for (int i = 0; i < seeds.size(); ++i) {
        QFile file(folder + QStringLiteral("/seed-%1").arg(i));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(seeds[i]) != seeds[i].size()) {
            return false;
        }
    }
    return true;
}

QList<QByteArray> indexSeeds()
{
    const StoreWriter store = sampleStore();
    StoreWriter claimsMore = sampleStore();
    claimsMore.setRecordTotal(INT_MAX);
    StoreWriter notZero = sampleStore();
    notZero.setSecondHeaderValue(1);
    // A negative length byte in the third name of the fifth record.
    StoreWriter firstFour;
    for (int i = 0; i < 4; ++i)
        firstFour.addIndexRecord("G", "S", "D" + QByteArray::number(i), 32 * i, 1);
    StoreWriter five = firstFour;
    five.addIndexRecord("G", "S", "Fifth", 0, 1);
    QByteArray negativeLength = five.indexBytes();
    negativeLength[firstFour.indexBytes().size() + 2 + 5 + 2 + 1 + 1] = char(0x80);
    return {store.indexBytes(), claimsMore.indexBytes(), notZero.indexBytes(), negativeLength,
            store.indexBytes().left(store.indexBytes().size() - 5)};
}

QList<QByteArray> convertSeeds()
{
    // More records than the conversion reads in one block, so that a record straddles two.
    const int manyComponents = MltConversion::BlockRecords + MltConversion::BlockRecords / 4;
    const QByteArray many = recordsOf(components(manyComponents, 2));
    const QByteArray few = recordsOf(components(5, 3));
    return {littleEndian32(15) + few, littleEndian32(16) + few,
            littleEndian32(INT_MAX) + few.left(few.size() - 3), littleEndian32(-1) + few,
            littleEndian32(2 * manyComponents) + many};
}

QList<QByteArray> dropSeeds()
{
    StoreWriter store;
    const qint64 compact = store.addDesign("G", "S", "Compact", components(4, 2));
    const qint64 bar = store.addDesign("G", "U", "Bar", components(7, 1));
    const QByteArray data = store.dataBytes();

    DragPayload group; // a group with two subgroups, as the catalogue writes it
    group.writeFolder(QStringLiteral("G"));
    group.writeFolder(QStringLiteral("S"));
    group.writeDesign(QStringLiteral("Compact"), 8, compact);
    group.writeEndOfFolder();
    group.writeFolder(QStringLiteral("U"));
    group.writeDesign(QStringLiteral("Bar"), 7, bar);
    group.writeEndOfFolder();
    group.writeEndOfFolder();
    group.writeDesign(QStringLiteral("Bar"), 7, bar);

    DragPayload awkward; // names that must stay inside the drop folder, twice the same name
    awkward.writeFolder(QStringLiteral(".."));
    awkward.writeFolder(QStringLiteral("a/../b"));
    awkward.writeDesign(QStringLiteral(".."), 8, compact);
    awkward.writeDesign(QStringLiteral(".."), 7, bar);
    awkward.writeDesign(QString(), 0, 0);
    awkward.writeDesign(QStringLiteral("c\\d") + QChar(0) + QStringLiteral("e"), 1, 0);

    DragPayload damaged; // counts and offsets the data file does not hold
    damaged.writeDesign(QStringLiteral("Huge"), INT_MAX, 0);
    damaged.writeDesign(QStringLiteral("Before"), 1, -24);
    damaged.writeDesign(QStringLiteral("Past"), 1, data.size());
    damaged.writeDesign(QStringLiteral("Empty"), -5, 0);

    const QByteArray unknownFlag("\x02\x00", 2);
    return {dropInput(payloadBytes(group), data), dropInput(payloadBytes(awkward), data),
            dropInput(payloadBytes(damaged), data),
            dropInput(unknownFlag + payloadBytes(group).left(40), data.left(100))};
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: velk-fuzz-seeds FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const bool written = writeSeeds(folder + QStringLiteral("/fuzz_index"), indexSeeds())
        && writeSeeds(folder + QStringLiteral("/fuzz_convert"), convertSeeds())
        && writeSeeds(folder + QStringLiteral("/fuzz_drop"), dropSeeds());
    if (!written) {
        std::fprintf(stderr, "velk-fuzz-seeds: cannot write the seeds into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
