#ifndef DRAGPAYLOAD_H
#define DRAGPAYLOAD_H

#include <QByteArray>
#include <QString>

class QMimeData;

// The data a drag out of the catalogue carries: a flat sequence of entries, each starting
// with a signed 16-bit entry flag, all little-endian.
//
//   folder entry         flag 1, name
//   design entry         flag 0, name, recordCount (32-bit), offset (64-bit)
//   end-of-folder entry  flag 3: the folder entry before it is complete
//
// Names use QDataStream's string form. The payload travels as "velk/mlt"; a drag that
// carries nothing travels as an empty "velk/empty".
//
// A payload is either written, entry by entry, or read, entry by entry, front to back. It is
// written to and read from its bytes in place, as QDataStream would write and read them.
class DragPayload
{
public:
    static const QString mimeType;
    static const QString emptyMimeType;

    enum EntryFlag : qint16 {
        DesignEntry = 0,
        FolderEntry = 1,
        EndOfFolderEntry = 3,
    };

    struct Entry
    {
        qint16 flag = 0;
        QString name;           // folder and design entries
        qint32 recordCount = 0; // design entries
        qint64 offset = -1;     // design entries
        qsizetype nameAt = -1;  // folder and design entries: where the name lies, for nameAt()
    };

    // An empty payload, to be written.
    DragPayload();
    // The payload that data carries under "velk/mlt" (none when it lacks the format), to be read.
    explicit DragPayload(const QMimeData *data);
    // The payload bytes themselves, to be read.
    explicit DragPayload(const QByteArray &payload);
    DragPayload(const DragPayload &) = delete;
    DragPayload &operator=(const DragPayload &) = delete;

    void writeFolder(const QString &name);
    void writeDesign(const QString &name, qint32 recordCount, qint64 offset);
    // The same entries of names in Latin-1, as the design index holds them: written as the
    // QString of that name would be, without making one.
    void writeFolder(QLatin1String name);
    void writeDesign(QLatin1String name, qint32 recordCount, qint64 offset);
    void writeEndOfFolder();

    // Whether a design of that offset and record count is exported: it points at records, with
    // a real offset (only -1 on all 64 bits means none) and at least one record.
    static bool pointsAtRecords(qint64 offset, qint32 recordCount)
    {
        return offset != -1 && recordCount >= 1;
    }

    // Writes a dragged catalogue item: a design as a design entry; a group or subgroup as a
    // folder entry followed by its contents and closed by an end-of-folder entry. The walk looks
    // at most two levels below the item. A subgroup's designs are written whenever they have an
    // offset; a group's designs only when they pass the design test. traceSubgroup(name) is
    // called for each subgroup of a group, right after its folder entry.
    //
    // Item is the catalogue's node type, with text(0) (a QString or QLatin1String), getOffset(),
    // getRecordCount(), childCount() and child(i) as QTreeWidgetItem and VELKItem have them.
    template<typename Item, typename TraceSubgroup>
    void writeItem(const Item *item, TraceSubgroup traceSubgroup);
    // The written payload under "velk/mlt", or "velk/empty" when nothing was written.
    QMimeData *toMimeData() const;
    // The payload's bytes, written or read; empty when nothing was written.
    QByteArray toBytes() const;

    // Reads the next entry. An entry whose flag is unknown carries its flag alone. Returns
    // false at the end of the payload, or at an entry cut short (isDamaged then says so). The
    // name goes into entry.name's own room where it fits, so that reading entry after entry
    // into one Entry allocates only for a name longer than any before it.
    bool readEntry(Entry &entry);
    // The name of an entry that readEntry() read from these payload bytes, found where the
    // entry says it lies (Entry::nameAt): a reader of many entries need not keep every name.
    static QString nameAt(const QByteArray &payload, qsizetype at);
    bool isDamaged() const;
    // The most design entries the payload can hold: each takes at least a flag, an empty
    // name's count, the record count and the offset.
    qsizetype designEntriesAtMost() const;
    // The most folder entries it can hold: each takes at least a flag and an empty name's count.
    qsizetype folderEntriesAtMost() const;

private:
    // Each appends one entry to the bytes written; Name is a QString or a QLatin1String.
    template<typename Name>
    void appendFolder(const Name &name);
    template<typename Name>
    void appendDesign(const Name &name, qint32 recordCount, qint64 offset);
    // Room for size more bytes at the end of those written.
    char *appended(qsizetype size);
    // Each reads from readAt on and moves it past what it read; false, and damaged set, where
    // the payload ends first.
    template<typename Value>
    bool readValue(Value &value);
    bool readName(QString &name);
    // Decodes the name whose count begins at at, checked by readName() before.
    static void decodeName(const QByteArray &payload, qsizetype at, QString &name);
    // Decodes a name of count bytes (NullNameCount: the null string) of UTF-16 at units.
    static void decodeUnits(const char *units, quint32 count, QString &name);
    template<typename Item>
    static bool isDesign(const Item *item)
    {
        return pointsAtRecords(item->getOffset(), item->getRecordCount());
    }
    template<typename Item>
    void writeDesign(const Item *item)
    {
        writeDesign(item->text(0), item->getRecordCount(), item->getOffset());
    }

    QByteArray bytes;
    qsizetype readAt = 0; // a read payload's: where its next entry begins
    bool damaged = false;
};

template<typename Item, typename TraceSubgroup>
void DragPayload::writeItem(const Item *item, TraceSubgroup traceSubgroup)
{
    if (isDesign(item)) {
        writeDesign(item);
        return;
    }
    if (item->childCount() == 0)
        return;
    writeFolder(item->text(0));
    for (int i = 0; i < item->childCount(); ++i) {
        const auto *child = static_cast<const Item *>(item->child(i));
        if (child->childCount() > 0) {
            writeFolder(child->text(0));
            traceSubgroup(child->text(0));
            for (int j = 0; j < child->childCount(); ++j) {
                const auto *grandchild = static_cast<const Item *>(child->child(j));
                if (isDesign(grandchild))
                    writeDesign(grandchild);
            }
            writeEndOfFolder();
        } else if (child->getOffset() != -1) {
            writeDesign(child);
        }
    }
    writeEndOfFolder();
}

#endif
