#ifndef STOREWRITER_H
#define STOREWRITER_H

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// One component record of the design data file. A record of kind 1 is 28 bytes long and
// carries extraValue; every other kind gives a 24-byte record without it.
struct ComponentRecord
{
    qint32 kind = 0;
    qint32 valueA = 0;
    qint32 valueB = 0;
    qint32 valueC = 0;
    qint32 valueD = 0;
    qint32 skippedValue = 0;
    qint32 extraValue = 0;
};

// Writes a design store, designs.idx and designs.bin, from a description of groups,
// subgroups, designs and their component records. The tests build their fixtures with it,
// and velk-make-store builds the demo and benchmark stores with it.
//
// Names are raw 8-bit text (the index holds Latin-1 bytes), at most 127 bytes each.
class StoreWriter
{
public:
    StoreWriter();

    // Files a design under group and subgroup, with its records appended to the data file.
    // Returns the design's offset in the data file.
    qint64 addDesign(const QByteArray &group, const QByteArray &subgroup, const QByteArray &name,
                     const QList<ComponentRecord> &records);

    // Files a design that claims whatever offset and record count it is given, for stores
    // whose index and data disagree.
    void addIndexRecord(const QByteArray &group, const QByteArray &subgroup, const QByteArray &name,
                        qint64 offset, qint32 recordCount);

    // Appends raw bytes to the data file, for records cut short or padding.
    qint64 appendData(const QByteArray &bytes);

    // The header values of the index. By default recordTotal is the number of index records
    // added and the second value is 0.
    void setRecordTotal(qint32 recordTotal);
    void setSecondHeaderValue(qint32 value);

    QByteArray indexBytes() const;
    QByteArray dataBytes() const;
    int designCount() const;

    // Writes designs.idx and designs.bin into folder, creating the folder when needed.
    bool writeTo(const QString &folder) const;

    static QByteArray recordBytes(const ComponentRecord &record);

private:
    QByteArray indexRecords;
    QByteArray data;
    int indexRecordCount = 0;
    std::optional<qint32> recordTotal;
    qint32 secondHeaderValue = 0;
};

#endif
