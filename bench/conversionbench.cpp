// velk-conversionbench: the conversion of many small designs, as an export's writers convert
// them, for counting instructions (callgrind, perf stat) and reads (strace -c) per design.
//
//   velk-conversionbench store FOLDER DESIGNS   writes a store of DESIGNS designs into FOLDER,
//                                               100 designs a subgroup, 100 subgroups a group
//   velk-conversionbench direct FOLDER          converts every design of FOLDER's designs.bin,
//                                               each with MltConversion::convertAt
//   velk-conversionbench span FOLDER            the same, each run of 32 designs through one
//                                               RecordSpan read
//
// A design is 20 records, half of kind 1, about a third repeating an earlier one: some 150
// bytes of .mlt. The conversions happen in convertAll(), for callgrind's --toggle-collect.
// Prints the designs converted and the .mlt bytes they gave.

#include "mltconversion.h"
#include "recordspan.h"
#include "storewriter.h"

#include <QByteArray>
#include <QFile>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int RecordsPerDesign = 20;
constexpr int BatchDesigns = 32;

ComponentRecord randomRecord(std::mt19937 &random)
{
    ComponentRecord record;
    record.kind = random() % 2 == 0 ? 1 : 0;
    record.valueA = qint32(random());
    record.valueB = qint32(random());
    record.valueC = qint32(random());
    record.valueD = qint32(random());
    record.skippedValue = qint32(random());
    record.extraValue = record.kind == 1 ? qint32(random()) : 0;
    return record;
}

QList<ComponentRecord> designRecords(std::mt19937 &random)
{
    QList<ComponentRecord> records;
    for (int i = 0; i < RecordsPerDesign; ++i) {
        if (i > 0 && random() % 3 == 0) {
            ComponentRecord record = records[qsizetype(random() % quint32(i))];
            record.skippedValue = qint32(random());
            records.append(record);
        } else {
            records.append(randomRecord(random));
        }
    }
    return records;
}

int writeStore(const QString &folder, int designCount)
{
    std::mt19937 random(20261219);
    StoreWriter writer;
    for (int d = 0; d < designCount; ++d) {
        const int subgroup = d / 100;
        writer.addDesign("Group " + QByteArray::number(subgroup / 100),
                         "Subgroup " + QByteArray::number(subgroup),
                         "Design " + QByteArray::number(d), designRecords(random));
    }
    return writer.writeTo(folder) ? 0 : 1;
}

// The designs of designs.bin, each 20 records, one after the other.
std::vector<RecordSpan::Design> designsOf(int fd)
{
    std::vector<RecordSpan::Design> designs;
    const off_t size = ::lseek(fd, 0, SEEK_END);
    std::vector<char> bytes(static_cast<size_t>(size));
    if (size <= 0 || ::pread(fd, bytes.data(), bytes.size(), 0) != size)
        return designs;
    qint64 at = 0;
    while (at < size) {
        designs.push_back({at, RecordsPerDesign});
        for (int r = 0; r < RecordsPerDesign && at < size; ++r) {
            qint32 kind;
            std::memcpy(&kind, bytes.data() + at, sizeof kind);
            at += kind == 1 ? 28 : 24;
        }
    }
    return designs;
}

__attribute__((noinline)) qint64 convertAll(int fd, const std::vector<RecordSpan::Design> &designs,
                                            bool throughSpan)
{
    qint64 bytes = 0;
    QByteArray mlt;
    RecordSpan span;
    std::vector<RecordSpan::Design> batch;
    for (size_t first = 0; first < designs.size(); first += BatchDesigns) {
        batch.assign(designs.begin() + qsizetype(first),
                     designs.begin() + qsizetype(std::min(designs.size(), first + BatchDesigns)));
        if (throughSpan) {
            const RecordSpan::Extent extent = RecordSpan::extentOf(batch);
            span.read(fd, extent.offset, extent.length);
        }
        for (const RecordSpan::Design &design : batch) {
            if (throughSpan)
                span.convert(fd, design.offset, design.recordCount, mlt);
            else
                MltConversion::convertAt(fd, design.offset, design.recordCount, mlt);
            bytes += mlt.size();
        }
    }
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    const QByteArray mode = argc > 2 ? argv[1] : "";
    if (mode == "store" && argc == 4)
        return writeStore(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    if ((mode != "direct" && mode != "span") || argc != 3) {
        std::fprintf(stderr, "usage: %s store FOLDER DESIGNS | direct FOLDER | span FOLDER\n",
                     argv[0]);
        return 2;
    }
    const QByteArray path = QFile::encodeName(QString::fromLocal8Bit(argv[2]) + "/designs.bin");
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::perror(path.constData());
        return 1;
    }
    const std::vector<RecordSpan::Design> designs = designsOf(fd);
    const qint64 bytes = convertAll(fd, designs, mode == "span");
    std::printf("%zu designs, %lld bytes of .mlt\n", designs.size(), static_cast<long long>(bytes));
    ::close(fd);
    return 0;
}
