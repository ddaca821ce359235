// velk-e2e-move-designs: saves a design store as its own application does, for the end-to-end
// test of a catalogue that follows its store: every design's records move (the designs are
// written the other way round), each design's name gets a suffix, and both files are written
// anew and renamed over the old ones.
//
//   velk-e2e-move-designs FOLDER SUFFIX

#include "indexreference.h"
#include "storelayout.h"
#include "storewriter.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <cstdio>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes of recordCount records from offset: 28 bytes for a record of kind 1, 24 for others.
QByteArray recordBytes(const QByteArray &data, qint64 offset, qint32 recordCount)
{
    qint64 at = offset;
    for (qint32 i = 0; i < recordCount && at + 4 <= data.size(); ++i) {
        const qint32 kind = qFromLittleEndian<qint32>(data.constData() + at);
        at += kind == StoreLayout::LongRecordKind ? StoreLayout::LongRecordSize
                                                  : StoreLayout::ShortRecordSize;
    }
    return data.mid(offset, std::min<qint64>(at, data.size()) - offset);
}

bool replace(const QString &path, const QByteArray &bytes)
{
    const QString part = path + QStringLiteral(".part");
    QFile file(part);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        return false;
    file.close();
    return std::rename(QFile::encodeName(part), QFile::encodeName(path)) == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: velk-e2e-move-designs FOLDER SUFFIX\n");
        return 2;
    }
    const QString folder = QFile::decodeName(argv[1]);
    const QByteArray suffix = argv[2];
    const QByteArray data = readAll(folder + QStringLiteral("/designs.bin"));
    const QByteArray index = readAll(folder + QStringLiteral("/designs.idx"));
    QList<IndexReference::Record> records = IndexReference::records(
        index); // names point into index
    if (records.isEmpty()) {
        std::fprintf(stderr, "velk-e2e-move-designs: no store in %s\n", argv[1]);
        return 1;
    }
    StoreWriter store;
    for (auto record = records.crbegin(); record != records.crend(); ++record) {
        const qint64 offset = store.appendData(
            recordBytes(data, record->offset, record->recordCount));
        store.addIndexRecord(record->group, record->subgroup, record->design + suffix, offset,
                             record->recordCount);
    }
    // The data first, then the index that points into it, as a careful application saves.
    if (!replace(folder + QStringLiteral("/designs.bin"), store.dataBytes())
        || !replace(folder + QStringLiteral("/designs.idx"), store.indexBytes())) {
        std::fprintf(stderr, "velk-e2e-move-designs: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
