/*
 * Checks the bytes a drag out of the catalogue carries, which designs and folders get into them,
 * and that DragPayload's reader gets the same entries back. load() writes a small store index and
 * loads it into a VELKView, item() finds the tree items by path, and the view's mimeData() encodes
 * them. decode() reads the result without using the reader under test, so that writer and reader
 * are checked against a separate reading of the format. The trace lines the encoder prints are
 * caught by standardOutputOf(), and snapshot() shows whether a drag changed the tree.
 */
#include "dragpayload.h"
#include "storewriter.h"
#include "velkitem.h"
#include "velkview.h"

#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {

// The entries of a payload as text, read here byte by byte: "F:name" for a folder entry,
// "D:name(recordCount,offset)" for a design entry, "E" for an end-of-folder entry, and
// "<cut>" where the bytes end inside an entry. ends holds where each whole entry ends.
struct Decoded
{
    QStringList entries;
    // One shorter than entries when decoding stopped at a cut or an unknown flag, as those get no
    // end.
    QList<qsizetype> ends;
};

// An entry starts with a 16-bit flag. Folders (1) and designs (0) go on with a 32-bit length in
// bytes and a UTF-16 name, and designs then have a 32-bit record count and a 64-bit offset; all
// numbers have the low byte first. Each read is preceded by a check that enough bytes are left.
Decoded decode(const QByteArray &payload)
{
    Decoded decoded;
    const auto *bytes = reinterpret_cast<const uchar *>(payload.constData());
    qsizetype at = 0;
    // Returns a copy of what was decoded up to here with the mark added; the caller returns it in
    // turn.
    auto cut = [&] {
        decoded.entries << QStringLiteral("<cut>");
        return decoded;
    };
    // Bytes that end exactly between two entries end the loop without a mark, even if a folder is
    // still open.
    while (at < payload.size()) {
        if (payload.size() - at < 2)
            return cut();
        const qint16 flag = qFromLittleEndian<qint16>(bytes + at);
        at += 2;
        // The end of a folder is the flag alone, with no name after it.
        if (flag == 3) {
            decoded.entries << QStringLiteral("E");
            decoded.ends << at;
            continue;
        }
        // The length of an unknown entry cannot be told, so nothing after it can be read.
        if (flag != 0 && flag != 1) {
            decoded.entries << QStringLiteral("<flag %1>").arg(flag);
            return decoded;
        }
        if (payload.size() - at < 4)
            return cut();
        const quint32 length = qFromLittleEndian<quint32>(bytes + at);
        at += 4;
        // An odd length would split a UTF-16 unit. The length is compared with the bytes left, not
        // added to the position.
        if (length % 2 != 0 || payload.size() - at < qsizetype(length))
            return cut();
        QString name;
        // Unit by unit, so a character beyond U+FFFF arrives as its two surrogates and QString
        // joins them.
        for (quint32 i = 0; i < length; i += 2)
            name += QChar(qFromLittleEndian<quint16>(bytes + at + i));
        at += length;
        if (flag == 1) {
            decoded.entries << QStringLiteral("F:") + name;
        } else {
            // Four bytes of record count and eight of offset.
            if (payload.size() - at < 12)
                return cut();
            decoded.entries << QStringLiteral("D:%1(%2,%3)")
                                   .arg(name)
                                   .arg(qFromLittleEndian<qint32>(bytes + at))
                                   .arg(qFromLittleEndian<qint64>(bytes + at + 4));
            at += 12;
        }
        decoded.ends << at;
    }
    return decoded;
}

// The same text from DragPayload's own reader, and whether it found the payload damaged. Every
// entry is read into one Entry, and a name found again where the entry says it lies must be
// the one read.
QStringList readBack(const QByteArray &payload, bool &damaged)
{
    QMimeData data;
    data.setData(DragPayload::mimeType, payload);
    DragPayload reader(&data);
    QStringList entries;
    // Declared outside the loop on purpose: a value the reader failed to set would still hold that
    // of the entry before.
    DragPayload::Entry entry;
    while (reader.readEntry(entry)) {
        // Other entries have no name, so there is no position to look it up at.
        if (entry.flag == DragPayload::FolderEntry || entry.flag == DragPayload::DesignEntry) {
            const QString again = DragPayload::nameAt(payload, entry.nameAt);
            // A null and an empty QString compare equal, so whether the names are null is compared
            // separately.
            if (again != entry.name || again.isNull() != entry.name.isNull())
                entries << QStringLiteral("<another name at %1>").arg(entry.nameAt);
        }
        if (entry.flag == DragPayload::FolderEntry)
            entries << QStringLiteral("F:") + entry.name;
        else if (entry.flag == DragPayload::DesignEntry)
            entries << QStringLiteral("D:%1(%2,%3)")
                           .arg(entry.name)
                           .arg(entry.recordCount)
                           .arg(entry.offset);
        else if (entry.flag == DragPayload::EndOfFolderEntry)
            entries << QStringLiteral("E");
        else
            entries << QStringLiteral("<flag %1>").arg(entry.flag);
    }
    // Asked after readEntry() has given false, since both the end of the payload and damage end
    // the loop.
    damaged = reader.isDamaged();
    return entries;
}

// What call writes to standard output, the file descriptor itself redirected meanwhile. Only
// what call has flushed by the time it returns counts.
template<typename Call>
QByteArray standardOutputOf(Call call)
{
    QTemporaryFile capture;
    if (!capture.open())
        qFatal("cannot capture standard output");
    // Text buffered earlier goes to the real output now, or it would turn up in the capture.
    std::fflush(stdout);
    // Keeps the real output reachable while its descriptor number points to the file.
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(capture.handle(), STDOUT_FILENO);
    call();
    // Read through a second file object, before the next flush, so that text still waiting in the
    // buffer is missing from the result.
    QFile written(capture.fileName());
    written.open(QIODevice::ReadOnly);
    const QByteArray flushed = written.readAll();
    // Sends such leftover text to the temporary file before the real output is put back.
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    return flushed;
}

// Everything a drag could change: names, values, flags, selection and structure.
QString snapshot(const QTreeWidgetItem *item)
{
    // The cast is not checked, so the tree may hold nothing but VELKItem objects.
    const auto *velkItem = static_cast<const VELKItem *>(item);
    QString text = QStringLiteral("%1(%2:%3:%4:%5)")
                       .arg(item->text(0))
                       .arg(velkItem->getOffset())
                       .arg(velkItem->getRecordCount())
                       .arg(int(item->flags()))
                       .arg(item->isSelected());
    for (int i = 0; i < item->childCount(); ++i)
        text += u' ' + snapshot(item->child(i));
    // The closing mark shows the nesting: a child is written before its parent's ";", a sibling
    // after it, so moving an item changes the text even if its values stay the same.
    return text + u';';
}

// Joins the texts of the top-level items in their order, so a changed order shows too.
QString snapshot(const QTreeWidget &view)
{
    QString text;
    for (int i = 0; i < view.topLevelItemCount(); ++i)
        text += snapshot(view.topLevelItem(i));
    return text;
}

// The example group: G with subgroups S (A, B) and U (C).
const QStringList exampleStore = {"G/S/A 2 0", "G/S/B 1 64", "G/U/C 3 256"};

} // namespace

class TestDragPayload : public QObject
{
    Q_OBJECT

private slots:
    void payloadBytes_data();
    void payloadBytes();
    void payloadEntries_data();
    void payloadEntries();
    void walkLooksTwoLevelsDown();
    void dragOfTheSelection();
    void readerReadsWhatADragCarries();

private:
    // A catalogue loaded from designs given as "group/subgroup/name recordCount offset".
    void load(VELKView &view, const QStringList &designs);
    // Names are compared level by level and the first match is taken, so siblings of the same name
    // cannot be told apart. A path that is not found ends the test program, and callers need not
    // check for null.
    static QTreeWidgetItem *item(const VELKView &view, const QString &path);
    static QList<QTreeWidgetItem *> items(const VELKView &view, const QStringList &paths);

    // Shared by all cases of the run; storeCount gives each store a subfolder of its own in it.
    QTemporaryDir folder;
    int storeCount = 0;
};

void TestDragPayload::load(VELKView &view, const QStringList &designs)
{
    StoreWriter store;
    for (const QString &design : designs) {
        // "G/S/Ab 3 512" splits into the path, the count 3 and the offset 512. Names in this form
        // can hold neither spaces nor slashes, and an empty one, as in "G/S/ 1 0", is kept.
        const QStringList fields = design.split(u' ');
        const QStringList names = fields.at(0).split(u'/');
        // The index record takes the offset before the count, the reverse of the text. Names go in
        // as Latin-1, so tests that need other characters rename the items after loading.
        store.addIndexRecord(names.at(0).toLatin1(), names.at(1).toLatin1(), names.at(2).toLatin1(),
                             fields.at(2).toLongLong(), fields.at(1).toInt());
    }
    const QString path = folder.filePath(QString::number(++storeCount));
    // A failure here returns from load() alone; the case goes on with an empty view.
    QVERIFY(store.writeTo(path));
    view.loadIndex(path + QStringLiteral("/designs.idx"));
}

QTreeWidgetItem *TestDragPayload::item(const VELKView &view, const QString &path)
{
    const QStringList names = path.split(u'/');
    QTreeWidgetItem *found = nullptr;
    for (int i = 0; i < view.topLevelItemCount() && !found; ++i) {
        if (view.topLevelItem(i)->text(0) == names.at(0))
            found = view.topLevelItem(i);
    }
    // Going down a level clears found first, so a missing child ends the loop with null instead of
    // leaving the parent as the answer.
    for (int level = 1; found && level < names.size(); ++level) {
        QTreeWidgetItem *parent = found;
        found = nullptr;
        for (int i = 0; i < parent->childCount() && !found; ++i) {
            if (parent->child(i)->text(0) == names.at(level))
                found = parent->child(i);
        }
    }
    if (!found)
        qFatal("no catalogue item %s", qPrintable(path));
    return found;
}

// Keeps the order of paths, which the tests of the order of entries rely on.
QList<QTreeWidgetItem *> TestDragPayload::items(const VELKView &view, const QStringList &paths)
{
    QList<QTreeWidgetItem *> found;
    for (const QString &path : paths)
        found << item(view, path);
    return found;
}

// The exact bytes of small payloads; renames ("path=text") are made in place before the drag.
void TestDragPayload::payloadBytes_data()
{
    QTest::addColumn<QStringList>("store");
    QTest::addColumn<QStringList>("renames");
    QTest::addColumn<QStringList>("dragged");
    QTest::addColumn<QByteArray>("bytes");

    // Flag 0, length 4, "A" and "b" with two bytes each, count 3, then offset 512 as 00 02
    // followed by six zero bytes: 22 bytes in all.
    QTest::newRow("design Ab, 3 records at 512")
        << QStringList{"G/S/Ab 3 512"} << QStringList() << QStringList{"G/S/Ab"}
        << QByteArray("00 00 04 00 00 00 41 00 62 00 03 00 00 00 00 02 00 00 00 00 00 00");
    // Folder entry G, then the end of its folder; its one design has no offset.
    QTest::newRow("folder G") << QStringList{"X/G/a 1 -1"} << QStringList() << QStringList{"X/G"}
                              << QByteArray("01 00 02 00 00 00 47 00 03 00");
    // The length is 0 and the count follows it directly.
    QTest::newRow("empty name") << QStringList{"G/S/ 1 0"} << QStringList() << QStringList{"G/S/"}
                                << QByteArray("00 00 00 00 00 00 01 00 00 00 "
                                              "00 00 00 00 00 00 00 00");
    // 4294967295 is ff ff ff ff 00 00 00 00 and not -1, the value for no offset, so the design is
    // carried.
    QTest::newRow("offset whose low half alone is all ones")
        << QStringList{"G/S/A 1 4294967295"} << QStringList() << QStringList{"G/S/A"}
        << QByteArray("00 00 02 00 00 00 41 00 01 00 00 00 ff ff ff ff 00 00 00 00");
    // The count -2 is fe ff ff ff. Below a dragged subgroup such a design is carried, and 03 00
    // closes the folder.
    QTest::newRow("negative recordCount in a subgroup")
        << QStringList{"G/S/n -2 16"} << QStringList() << QStringList{"G/S"}
        << QByteArray("01 00 02 00 00 00 53 00 "
                      "00 00 02 00 00 00 6e 00 fe ff ff ff 10 00 00 00 00 00 00 00 03 00");
    QTest::newRow("design renamed to U+4E2D")
        << QStringList{"G/S/A 1 8"} << QStringList{"G/S/A=\u4E2D"} << QStringList{"G/S/A"}
        << QByteArray("00 00 02 00 00 00 2d 4e 01 00 00 00 08 00 00 00 00 00 00 00");
    // U+1F600 takes two UTF-16 units, D83D and DE00, so both names have a length of 4 bytes
    // although one has two characters and the other just one.
    QTest::newRow("subgroup and design renamed beyond Latin-1")
        << QStringList{"G/S/A 1 8"} << QStringList{"G/S=\u4E2D\u6587", "G/S/A=\U0001F600"}
        << QStringList{"G/S"}
        << QByteArray("01 00 04 00 00 00 2d 4e 87 65 "
                      "00 00 04 00 00 00 3d d8 00 de 01 00 00 00 08 00 00 00 00 00 00 00 03 00");
}

void TestDragPayload::payloadBytes()
{
    QFETCH(QStringList, store);
    QFETCH(QStringList, renames);
    QFETCH(QStringList, dragged);
    QFETCH(QByteArray, bytes);

    VELKView view;
    load(view, store);
    const QList<QTreeWidgetItem *> draggedItems = items(view, dragged);
    QList<QPair<QTreeWidgetItem *, QString>> renamed;
    // All paths are resolved before the first item is renamed: once G/S has its new text, "G/S/A"
    // would no longer be found.
    for (const QString &rename : renames)
        renamed.append({item(view, rename.section(u'=', 0, 0)), rename.section(u'=', 1)});
    for (const auto &[renamedItem, text] : renamed)
        renamedItem->setText(0, text);

    // mimeData() hands over a new object that the caller has to delete.
    const std::unique_ptr<QMimeData> data(view.mimeData(draggedItems));
    QCOMPARE(data->formats(), QStringList{DragPayload::mimeType});
    QCOMPARE(data->data(DragPayload::mimeType).toHex(' '), bytes);
}

// What a drag carries, entry by entry, and the trace lines it writes.
void TestDragPayload::payloadEntries_data()
{
    QTest::addColumn<QStringList>("store");
    QTest::addColumn<QStringList>("dragged");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("entries");
    QTest::addColumn<QByteArray>("trace");

    const QString mlt = DragPayload::mimeType;
    const QString empty = DragPayload::emptyMimeType;

    // A design dragged by itself has no folder entries around it.
    QTest::newRow("design") << exampleStore << QStringList{"G/S/A"} << mlt << "D:A(2,0)"
                            << QByteArray();
    QTest::newRow("subgroup") << exampleStore << QStringList{"G/S"} << mlt
                              << "F:S D:A(2,0) D:B(1,64) E" << QByteArray();
    // Each subgroup met below a dragged group prints one trace line; a dragged subgroup or design
    // prints none.
    QTest::newRow("group") << exampleStore << QStringList{"G"} << mlt
                           << "F:G F:S D:A(2,0) D:B(1,64) E F:U D:C(3,256) E E"
                           << QByteArray("non child S\nnon child U\n");
    QTest::newRow("group of three subgroups")
        << QStringList{"G/S1/a 1 0", "G/S2/b 1 24", "G/S3/c 1 48"} << QStringList{"G"} << mlt
        << "F:G F:S1 D:a(1,0) E F:S2 D:b(1,24) E F:S3 D:c(1,48) E E"
        << QByteArray("non child S1\nnon child S2\nnon child S3\n");
    // Count 0, offset -1 and a negative count each rule a design out here, but the folders are
    // still written, so the format stays that of a filled payload.
    QTest::newRow("group with no design that qualifies")
        << QStringList{"G/S/x 0 0", "G/S/y 5 -1", "G/U/z -1 8"} << QStringList{"G"} << mlt
        << "F:G F:S E F:U E E" << QByteArray("non child S\nnon child U\n");
    // The trace has one byte for each accented letter, E9 and DF, while the payload holds them as
    // UTF-16.
    QTest::newRow("trace in Latin-1")
        << QStringList{"G/Caf\u00E9\u00DF/a 1 0"} << QStringList{"G"} << mlt
        << "F:G F:Caf\u00E9\u00DF D:a(1,0) E E" << QByteArray("non child Caf\xE9\xDF\n");

    // Whether a count of 0 rules a design out depends on what is dragged: it does for the design
    // itself and for its group, but not for its subgroup. The rows with a negative count below
    // follow the same pattern.
    const QStringList countZero = {"G/S/z 0 16", "G/S/A 2 0"};
    QTest::newRow("recordCount 0 alone")
        << countZero << QStringList{"G/S/z"} << empty << "" << QByteArray();
    QTest::newRow("recordCount 0 in its subgroup")
        << countZero << QStringList{"G/S"} << mlt << "F:S D:z(0,16) D:A(2,0) E" << QByteArray();
    QTest::newRow("recordCount 0 in its group")
        << countZero << QStringList{"G"} << mlt << "F:G F:S D:A(2,0) E E"
        << QByteArray("non child S\n");
    const QStringList countNegative = {"G/S/n -3 16", "G/S/A 2 0"};
    QTest::newRow("negative recordCount alone")
        << countNegative << QStringList{"G/S/n"} << empty << "" << QByteArray();
    QTest::newRow("negative recordCount in its subgroup")
        << countNegative << QStringList{"G/S"} << mlt << "F:S D:n(-3,16) D:A(2,0) E"
        << QByteArray();
    QTest::newRow("negative recordCount in its group")
        << countNegative << QStringList{"G"} << mlt << "F:G F:S D:A(2,0) E E"
        << QByteArray("non child S\n");
    // An offset of -1, unlike the count, rules the design out in all three ways of dragging it.
    const QStringList noOffset = {"G/S/m 5 -1", "G/S/A 2 0"};
    QTest::newRow("offset -1 alone")
        << noOffset << QStringList{"G/S/m"} << empty << "" << QByteArray();
    QTest::newRow("offset -1 in its subgroup")
        << noOffset << QStringList{"G/S"} << mlt << "F:S D:A(2,0) E" << QByteArray();
    QTest::newRow("offset -1 in its group")
        << noOffset << QStringList{"G"} << mlt << "F:G F:S D:A(2,0) E E"
        << QByteArray("non child S\n");
    // These are the 64-bit values with all ones in the low half and in the high half. A test of
    // just one half would take one of them for -1 and drop the design.
    const QStringList halfOnes = {"G/S/w 1 4294967295", "G/S/h 1 -4294967296"};
    QTest::newRow("offsets with one half all ones")
        << halfOnes << QStringList{"G/S/w", "G/S/h"} << mlt
        << "D:w(1,4294967295) D:h(1,-4294967296)" << QByteArray();
    QTest::newRow("offset with low half all ones in its group")
        << halfOnes << QStringList{"G"} << mlt << "F:G F:S D:w(1,4294967295) D:h(1,-4294967296) E E"
        << QByteArray("non child S\n");

    QTest::newRow("nothing dragged")
        << exampleStore << QStringList() << empty << "" << QByteArray();
    // B is carried twice, once inside G and once for itself: an item dragged along with its group
    // is not left out.
    QTest::newRow("group with one of its designs")
        << exampleStore << QStringList{"G", "G/S/B"} << mlt
        << "F:G F:S D:A(2,0) D:B(1,64) E F:U D:C(3,256) E E D:B(1,64)"
        << QByteArray("non child S\nnon child U\n");
    QTest::newRow("design before its subgroup")
        << exampleStore << QStringList{"G/U/C", "G/U"} << mlt << "D:C(3,256) F:U D:C(3,256) E"
        << QByteArray();
    QTest::newRow("two groups in the order dragged")
        << QStringList{"G/S/a 1 0", "H/T/b 1 24"} << QStringList{"H", "G"} << mlt
        << "F:H F:T D:b(1,24) E E F:G F:S D:a(1,0) E E" << QByteArray("non child T\nnon child S\n");
    // Skipped designs leave nothing behind, not even an empty entry between a and b.
    QTest::newRow("designs that do not qualify between others")
        << QStringList{"G/S/a 1 0", "G/S/z 0 8", "G/S/m 1 -1", "G/S/b 1 24"}
        << QStringList{"G/S/a", "G/S/z", "G/S/m", "G/S/b"} << mlt << "D:a(1,0) D:b(1,24)"
        << QByteArray();
}

void TestDragPayload::payloadEntries()
{
    QFETCH(QStringList, store);
    QFETCH(QStringList, dragged);
    QFETCH(QString, format);
    QFETCH(QString, entries);
    QFETCH(QByteArray, trace);

    VELKView view;
    load(view, store);
    const QList<QTreeWidgetItem *> draggedItems = items(view, dragged);
    // Selected as in a real drag, so that snapshot() would show if encoding changed the selection.
    for (QTreeWidgetItem *draggedItem : draggedItems)
        draggedItem->setSelected(true);
    const QString before = snapshot(view);

    std::unique_ptr<QMimeData> data;
    // data is declared outside the call so that it outlives the capture of the output.
    const QByteArray written = standardOutputOf([&] { data.reset(view.mimeData(draggedItems)); });

    QCOMPARE(data->formats(), QStringList{format});
    // An empty payload decodes to no entries, which join to the empty text the rows expect.
    QCOMPARE(decode(data->data(format)).entries.join(u' '), entries);
    if (format == DragPayload::emptyMimeType)
        QVERIFY(data->data(format).isEmpty());
    QCOMPARE(written, trace);
    QCOMPARE(snapshot(view), before);
}

// Only designs up to two levels below a dragged item are looked at: B, moved below design A
// here, is not.
void TestDragPayload::walkLooksTwoLevelsDown()
{
    VELKView view;
    load(view, {"G/S/A 2 0", "G/S/B 1 64"});
    QTreeWidgetItem *subgroup = item(view, "G/S");
    // Child 1 of S is B. takeChild() detaches it and addChild() gives it to A, so B now lies three
    // levels below G: S, A, B.
    item(view, "G/S/A")->addChild(subgroup->takeChild(1));

    std::unique_ptr<QMimeData> data;
    const QByteArray written = standardOutputOf(
        [&] { data.reset(view.mimeData({item(view, "G")})); });
    QCOMPARE(decode(data->data(DragPayload::mimeType)).entries.join(u' '),
             QStringLiteral("F:G F:S D:A(2,0) E E"));
    QCOMPARE(written, QByteArray("non child S\n"));
}

// A drag started in the view asks its model for the data of the selected items, which reaches
// the catalogue's encoder.
void TestDragPayload::dragOfTheSelection()
{
    VELKView view;
    load(view, exampleStore);
    item(view, "G/U")->setSelected(true);
    item(view, "G/S/A")->setSelected(true);

    // The same route as a drag by mouse: selected indexes go to the model, not items to the view,
    // so this fails if the model does not pass the call on to the view.
    const std::unique_ptr<QMimeData> data(
        view.model()->mimeData(view.selectionModel()->selectedIndexes()));
    QCOMPARE(data->formats(), QStringList{DragPayload::mimeType});
    // In whichever order the toolkit hands the items over.
    const QString entries = decode(data->data(DragPayload::mimeType)).entries.join(u' ');
    QVERIFY2(entries == u"F:U D:C(3,256) E D:A(2,0)" || entries == u"D:A(2,0) F:U D:C(3,256) E",
             qPrintable(entries));
}

// DragPayload's reader gives back every entry of a drag, and a payload cut anywhere inside an
// entry reads as damaged, with the whole entries before the cut.
void TestDragPayload::readerReadsWhatADragCarries()
{
    VELKView view;
    // The designs include an empty name and an offset whose low half is all ones, and the drag
    // below puts a single design between two folders.
    load(view, {"G/S/A 2 0", "G/S/B 1 64", "G/U/C 3 256", "G/U/ 1 4294967295", "H/T/D 7 9"});
    // Renamed after loading, as load() splits at spaces and stores Latin-1. The new name has a
    // space and a character of two UTF-16 units.
    item(view, "G/S/B")->setText(0, QStringLiteral("B \u4E2D\U0001F600"));
    std::unique_ptr<QMimeData> data;
    // The captured trace is dropped here; capturing just keeps it out of the test's own output.
    standardOutputOf([&] { data.reset(view.mimeData(items(view, {"G", "H/T/D", "H/T"}))); });
    const QByteArray payload = data->data(DragPayload::mimeType);
    const Decoded whole = decode(payload);
    QCOMPARE(whole.entries.join(u' '),
             QStringLiteral("F:G F:S D:A(2,0) D:B \u4E2D\U0001F600(1,64) E F:U D:C(3,256) "
                            "D:(1,4294967295) E E D:D(7,9) F:T D:D(7,9) E"));

    // Starts as true, so that the check below shows readBack() has set it.
    bool damaged = true;
    QCOMPARE(readBack(payload, damaged), whole.entries);
    QVERIFY(!damaged);
    // Tries each cut from one byte up to one byte short of the whole, which was read above.
    for (qsizetype length = 1; length < payload.size(); ++length) {
        // Counts the entries that end at or before the cut. The first ends are 8, 16 and 36, so a
        // cut at 20 leaves two whole entries and reads as damaged, while a cut at 16 leaves the
        // same two undamaged.
        const qsizetype wholeEntries =
            std::upper_bound(whole.ends.begin(), whole.ends.end(), length) - whole.ends.begin();
        const QStringList read = readBack(payload.left(length), damaged);
        QCOMPARE(read, whole.entries.mid(0, wholeEntries));
        // A cut exactly between entries is not damage, even where the end of an open folder is cut
        // off.
        QCOMPARE(damaged, !whole.ends.contains(length));
    }
}

QTEST_MAIN(TestDragPayload)
#include "tst_dragpayload.moc"
