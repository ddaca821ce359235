/*
 * Checks the tree that VELKView builds from an index file, and holds the command line's
 * CatalogueTree and CataloguePayload to the same result. The loading tests make index bytes with
 * StoreWriter, some of them then cut or altered, save them through writeIndex and load that file.
 * outline flattens a tree to one line of text, so a whole catalogue is compared in one step.
 * catalogueFault and allGroupsFault return an empty string when nothing is wrong, so a failed
 * comparison prints the fault itself. The tests share only the temporary folder and its file
 * counter, and none needs another to have run first.
 */
#include "cataloguepayload.h"
#include "cataloguetree.h"
#include "dragpayload.h"
#include "indexreader.h"
#include "indexreference.h"
#include "storewriter.h"
#include "velkitem.h"
#include "velkview.h"

#include <QDataStream>
#include <QFile>
#include <QLineEdit>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <limits>
#include <random>

namespace {

// itemFault compares for equality, so an extra flag fails as much as a lacking one. The default
// flags of a QTreeWidgetItem would fail: they allow drops and checking, and do not allow editing.
constexpr Qt::ItemFlags CatalogueFlags = Qt::ItemIsSelectable | Qt::ItemIsEditable
    | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;

// Index records of designs filed as "group/subgroup/design", each with one record.
StoreWriter storeOf(const QList<QByteArray> &paths)
{
    StoreWriter store;
    // Offsets run 0, 24, 48 and so on, so designs of the same name can still be told apart by
    // their values. The path must have two slashes; an empty part between them gives an empty
    // name.
    qint64 offset = 0;
    for (const QByteArray &path : paths) {
        const QList<QByteArray> names = path.split('/');
        store.addIndexRecord(names.at(0), names.at(1), names.at(2), offset, 1);
        offset += 24;
    }
    return store;
}

// The catalogue as text: an item's name, then its children in brackets, siblings separated by
// commas. With values, each design also shows (offset:recordCount).
QString outline(const QTreeWidgetItem *item, bool withValues)
{
    QString text = item->text(0);
    // The cast is unchecked and relies on each item being a VELKItem, which itemFault establishes
    // with a dynamic_cast. An item without children is taken for a design.
    if (withValues && item->childCount() == 0) {
        const auto *design = static_cast<const VELKItem *>(item);
        text += QStringLiteral("(%1:%2)").arg(design->getOffset()).arg(design->getRecordCount());
    }
    if (item->childCount() == 0)
        return text;
    // An empty name leaves nothing between its separators: a subgroup without a name that holds
    // "a" and a nameless design reads "[a,]".
    QStringList children;
    for (int i = 0; i < item->childCount(); ++i)
        children << outline(item->child(i), withValues);
    return text + u'[' + children.join(u',') + u']';
}

QString outline(const QTreeWidget &view, bool withValues = false)
{
    QStringList groups;
    for (int i = 0; i < view.topLevelItemCount(); ++i)
        groups << outline(view.topLevelItem(i), withValues);
    return groups.join(u',');
}

// The command line's catalogue as outline() writes the window's, with values.
QString outline(const CatalogueTree::Node &node)
{
    // The values are written in the same form as for the window's items, so the two outlines can
    // be compared as plain strings.
    if (node.childCount() == 0)
        return node.text(0)
            + QStringLiteral("(%1:%2)").arg(node.getOffset()).arg(node.getRecordCount());
    QStringList children;
    for (int i = 0; i < node.childCount(); ++i)
        children << outline(*node.child(i));
    return node.text(0) + u'[' + children.join(u',') + u']';
}

QString outline(const CatalogueTree &tree)
{
    QStringList groups;
    for (const CatalogueTree::Node &group : tree.groups())
        groups << outline(group);
    return groups.join(u',');
}

// Whether each group's records of the index lie together, as the catalogue orders them.
bool groupsTogether(const QString &indexPath)
{
    // An index that cannot be opened counts as in order. allGroupsFault does not get that far with
    // one the tree failed to read, as it returns before asking.
    QFile file(indexPath);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    QDataStream stream(&file);
    stream.setByteOrder(QDataStream::LittleEndian);
    IndexReader records(stream);
    IndexRecord record;
    // Holds the names of the groups met so far, the current one included. For records of G1, G2,
    // G1 the third differs from the current G2 and is found here, so the result is false.
    QSet<QByteArray> passed;
    QByteArray current;
    // Needed because a group's name may be empty and would then equal the initial value of
    // current. Without the flag, an empty first group would not be entered in passed, and its
    // return later would go unnoticed.
    bool first = true;
    while (records.next(record)) {
        // Copies the name's bytes, so that current and passed do not depend on the record, which
        // the next read fills again.
        const QByteArray group(record.groupName.data(), record.groupName.size());
        if (!first && group == current)
            continue;
        if (passed.contains(group))
            return false;
        passed.insert(group);
        current = group;
        first = false;
    }
    return true;
}

// Empty when the drag data of every group read straight from the index (CataloguePayload) is
// what a drag of every group of the command line's tree writes, where the index has each
// group's records together, and is left to the tree otherwise; else what differs.
QString allGroupsFault(const QString &indexPath)
{
    CatalogueTree tree;
    const bool treeRead = tree.read(indexPath);
    QByteArray direct;
    QString problem;
    const CataloguePayload::Read read = CataloguePayload::read(indexPath, direct, problem);
    // The direct read has to fail too, and with the same problem text, so that both ways of
    // reading tell the user the same.
    if (!treeRead) {
        return read == CataloguePayload::Read::Failed && problem == tree.problem()
            ? QString()
            : QStringLiteral("an index the tree cannot read was read, or failed otherwise");
    }
    // This comes before the payloads are compared, because a direct read that gives NotInOrder has
    // no payload to hold against the tree's.
    if (!groupsTogether(indexPath)) {
        return read == CataloguePayload::Read::NotInOrder
            ? QString()
            : QStringLiteral("groups out of order were not left to the tree");
    }
    // The reference payload is made by writing the tree's groups one after another in catalogue
    // order. The comparison is byte for byte, so a difference in order alone is a fault as well.
    DragPayload fromTree;
    for (const CatalogueTree::Node &group : tree.groups())
        fromTree.writeItem(&group, [](const QString &) {});
    if (read != CataloguePayload::Read::Written)
        return QStringLiteral("groups in order were not written");
    return direct == fromTree.toBytes() ? QString()
                                        : QStringLiteral("the payload differs from the tree's");
}

// What is wrong with the items of the catalogue, or an empty string: every item is a VELKItem
// of the default type with the catalogue's flags, the tree has three levels, and group and
// subgroup items carry -1 and 0.
QString itemFault(const QTreeWidgetItem *item, int depth)
{
    // A checked cast, because this is the place that proves the unchecked casts in outline and in
    // the tests to be right.
    const auto *velkItem = dynamic_cast<const VELKItem *>(item);
    const QString name = item->text(0);
    if (!velkItem)
        return name + QStringLiteral(": not a VELKItem");
    if (item->type() != QTreeWidgetItem::Type)
        return name + QStringLiteral(": type %1").arg(item->type());
    if (item->flags() != CatalogueFlags)
        return name + QStringLiteral(": flags %1").arg(int(item->flags()));
    // Depth 0 is a group, 1 a subgroup and 2 a design. Designs are left out of this check since -1
    // and 0 are values a design may have in the index too.
    if (depth < 2 && (velkItem->getOffset() != -1 || velkItem->getRecordCount() != 0))
        return name + QStringLiteral(": group or subgroup with values");
    if (depth == 2 && item->childCount() != 0)
        return name + QStringLiteral(": design with children");
    // The first fault found in depth-first order ends the search, and its text begins with the
    // name of the item at fault.
    for (int i = 0; i < item->childCount(); ++i) {
        const QString fault = itemFault(item->child(i), depth + 1);
        if (!fault.isEmpty())
            return fault;
    }
    return {};
}

// An empty catalogue has no fault, so tests that expect no groups must compare the outline as
// well.
QString catalogueFault(const QTreeWidget &view)
{
    for (int i = 0; i < view.topLevelItemCount(); ++i) {
        const QString fault = itemFault(view.topLevelItem(i), 0);
        if (!fault.isEmpty())
            return fault;
    }
    return {};
}

// Five records, then a sixth; the length byte of name field `field` (0 design, 1 group,
// 2 subgroup) of the fifth record is replaced with lengthByte. The fifth record is the first
// of its group and subgroup, so a partly placed record would show.
QByteArray negativeLengthInFifthRecord(int field, char lengthByte)
{
    const QList<QByteArray> paths = {"G1/S1/a", "G2/S1/b", "G1/S2/c",
                                     "G1/S1/d", "G9/S9/e", "G1/S1/f"};
    QByteArray bytes = storeOf(paths).indexBytes();
    // The size of an index of the first four records is where the fifth begins: 8 bytes of header
    // and four records of 39 bytes give 164.
    qsizetype at = storeOf(paths.mid(0, 4)).indexBytes().size();
    const QList<QByteArray> names = paths.at(4).split('/');
    const QList<QByteArray> fields = {names.at(2), names.at(0), names.at(1)};
    // Each field before the wanted one takes two bytes and its name. For field 2 that is 3 bytes
    // for "e" and 4 for "G9", so at goes from 164 to 171 and the length byte is at 172.
    for (int i = 0; i < field; ++i)
        at += 2 + fields.at(i).size();
    bytes[at + 1] = lengthByte;
    return bytes;
}

// The index with the byte before every name length and the 16 reserved bytes of every record
// set to fill.
QByteArray withUnreadBytes(QByteArray bytes, char fill)
{
    // The positions are worked out once, before the loop changes anything. They stay right because
    // each write keeps the array's length: one byte for one, 16 bytes for 16.
    for (const IndexReference::Record &record : IndexReference::records(bytes)) {
        for (qsizetype fieldAt : record.fieldAt)
            bytes[fieldAt] = fill;
        bytes.replace(record.reservedAt, 16, QByteArray(16, fill));
    }
    return bytes;
}

QString latin1Range(int first, int last)
{
    // Both ends belong to the range. Each code becomes the character of the same number, which is
    // what Latin-1 decoding makes of the byte.
    QString text;
    for (int code = first; code <= last; ++code)
        text += QChar(code);
    return text;
}

QByteArray byteRange(int first, int last)
{
    // Both ends belong to the range. The counter is an int, since a char could not count past 0xFF
    // and would never end a loop up to it.
    QByteArray bytes;
    for (int value = first; value <= last; ++value)
        bytes += char(value);
    return bytes;
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot whose name ends in _data fills the
// table of rows for the slot it is named after. writeIndex is an ordinary method, so it is not run
// as a test.
class TestVelkView : public QObject
{
    Q_OBJECT

private slots:
    void loadIndex_data();
    void loadIndex();
    void unreadBytesDontMatter_data();
    void unreadBytesDontMatter();
    void designValuesKept_data();
    void designValuesKept();
    void recordsAcrossReadBlocks_data();
    void recordsAcrossReadBlocks();
    void scatteredRecordsFiledInFirstOccurrenceOrder_data();
    void scatteredRecordsFiledInFirstOccurrenceOrder();
    void laterLoadReplacesCatalogue();
    void renameInPlaceChangesTextOnly();
    void viewSettings();
    void itemsCanBeSelected();

private:
    QString writeIndex(const QByteArray &bytes);

    // Removed together with its files when the test object is destroyed. The name absent.idx is
    // used for a file that does not exist, so no test may create it here.
    QTemporaryDir folder;
    // Raised before each write, so every index gets a file of its own and one test can hold
    // several at a time.
    int fileCount = 0;
};

QString TestVelkView::writeIndex(const QByteArray &bytes)
{
    const QString path = folder.filePath(QStringLiteral("designs%1.idx").arg(++fileCount));
    QFile file(path);
    // A short write counts as a failure. The check macros of Qt Test return without a value and
    // cannot be used in a function that returns one, hence qFatal, which ends the whole run.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestVelkView::loadIndex_data()
{
    QTest::addColumn<QByteArray>("index"); // a null array: no file at all
    QTest::addColumn<QString>("catalogue");

    const QList<QByteArray> twoDesigns = {"G/S/a", "G/S/b"};

    QTest::newRow("missing file") << QByteArray() << "";
    // Empty but not null, so loadIndex writes a file of no bytes instead of taking the path of a
    // file that does not exist.
    QTest::newRow("empty file") << QByteArray("") << "";
    // The header is 8 bytes long, so the cut falls inside its second value.
    QTest::newRow("header cut short") << storeOf(twoDesigns).indexBytes().left(6) << "";
    QTest::newRow("no records") << storeOf({}).indexBytes() << "";
    {
        // The two records stay in the file for these rows: it is the total in the header that
        // decides, and zero or less means no records are read.
        StoreWriter store = storeOf(twoDesigns);
        store.setRecordTotal(0);
        QTest::newRow("recordTotal 0 before records") << store.indexBytes() << "";
        store.setRecordTotal(-1);
        QTest::newRow("negative recordTotal") << store.indexBytes() << "";
        store.setRecordTotal(std::numeric_limits<qint32>::min());
        QTest::newRow("most negative recordTotal") << store.indexBytes() << "";
    }
    {
        // The total is still 2 here and the records are whole, so the second value alone is what
        // leaves the catalogue empty.
        StoreWriter store = storeOf(twoDesigns);
        store.setSecondHeaderValue(1);
        QTest::newRow("second header value 1") << store.indexBytes() << "";
        store.setSecondHeaderValue(-1);
        QTest::newRow("second header value -1") << store.indexBytes() << "";
    }
    QTest::newRow("one design") << storeOf({"G/S/a"}).indexBytes() << "G[S[a]]";
    QTest::newRow("designs in file order")
        << storeOf({"G/S/b", "G/S/a", "G/S/c"}).indexBytes() << "G[S[b,a,c]]";
    // Only groups and subgroups are merged by name. Designs are not, and each record gives an
    // item.
    QTest::newRow("identical records give two designs")
        << storeOf({"G/S/a", "G/S/a"}).indexBytes() << "G[S[a,a]]";
    QTest::newRow("order of first occurrence")
        << storeOf({"G1/S1/a", "G2/S1/b", "G1/S2/c", "G1/S1/d"}).indexBytes()
        << "G1[S1[a,d],S2[c]],G2[S1[b]]";
    // Names are matched exactly: "G", "g" and "G " are three groups, and "S", "s" and "S " three
    // subgroups of the first.
    QTest::newRow("names differing in case or a trailing space")
        << storeOf({"G/S/a", "g/S/b", "G /S/c", "G/s/d", "G/S /e"}).indexBytes()
        << "G[S[a],s[d],S [e]],g[S[b]],G [S[c]]";
    QTest::newRow("empty names") << storeOf({"G//a", "//b", "G//", "G/S/c"}).indexBytes()
                                 << "G[[a,],S[c]],[[b]]";

    // 127 is the largest length a signed byte can hold; the rows with 80 and FF further down go
    // past it. The short record that follows shows that reading goes on at the right place after
    // the long names.
    const QByteArray longName(127, 'n');
    QTest::newRow("127-byte names")
        << storeOf({longName + '/' + longName + '/' + longName, "G/S/a"}).indexBytes()
        << QString(127, u'n') + u'[' + QString(127, u'n') + u'[' + QString(127, u'n')
            + "]],G[S[a]]";
    // 0x80 to 0xFE are 127 bytes, as many as one name can hold, so 0xFF is tried in the group's
    // name instead. Each byte must come out as the Latin-1 character of the same number.
    QTest::newRow("bytes 80 to FF")
        << storeOf({"\xFF/S/" + byteRange(0x80, 0xFE), "G/\xE9\xDF/a"}).indexBytes()
        << latin1Range(0xFF, 0xFF) + "[S[" + latin1Range(0x80, 0xFE) + "]],G["
            + latin1Range(0xE9, 0xE9) + latin1Range(0xDF, 0xDF) + "[a]]";

    // Both later records are missing from this: the fifth, which has the bad length, and the
    // intact sixth, "f" in G1/S1. Reading ends at a negative length, and no G9 or S9 may be left
    // behind, even where the names before the bad one were read.
    const QString firstFour = QStringLiteral("G1[S1[a,d],S2[c]],G2[S1[b]]");
    QTest::newRow("length 80 in the fifth record's subgroup name")
        << negativeLengthInFifthRecord(2, '\x80') << firstFour;
    QTest::newRow("length FF in the fifth record's subgroup name")
        << negativeLengthInFifthRecord(2, '\xFF') << firstFour;
    QTest::newRow("negative length in the fifth record's group name")
        << negativeLengthInFifthRecord(1, '\x80') << firstFour;
    QTest::newRow("negative length in the fifth record's design name")
        << negativeLengthInFifthRecord(0, '\xFF') << firstFour;

    {
        // The third record is whole but lies past the total of 2, so its group H must not appear.
        StoreWriter store = storeOf({"G/S/a", "G/S/b", "H/S/c"});
        store.setRecordTotal(2);
        QTest::newRow("records after the last one counted") << store.indexBytes() << "G[S[a,b]]";
        QTest::newRow("bytes after the last record")
            << storeOf(twoDesigns).indexBytes() + QByteArray(40, '\xFF') << "G[S[a,b]]";
    }
    {
        // Each record here is 37 bytes long; 2^31 - 1 records are claimed.
        StoreWriter store = storeOf({"G/S/a", "G/S/b", "G/S/c", "G/S/d"});
        store.setRecordTotal(std::numeric_limits<qint32>::max());
        const QByteArray bytes = store.indexBytes();
        constexpr int Record = 37;
        // The fourth record starts at 8 + 3 * 37 = 119. The cuts below all fall inside it, and a
        // record that is not complete must give no design.
        const int fourth = 8 + 3 * Record;
        QTest::newRow("huge recordTotal, file ends after a record") << bytes << "G[S[a,b,c,d]]";
        QTest::newRow("huge recordTotal, file ends in a name")
            << bytes.left(fourth + 4) << "G[S[a,b,c]]";
        QTest::newRow("huge recordTotal, file ends in the reserved bytes")
            << bytes.left(fourth + 15) << "G[S[a,b,c]]";
        // One byte short of the whole file, so only the last byte of the fourth record's
        // recordCount is lacking; even that drops the record.
        QTest::newRow("huge recordTotal, file ends in recordCount")
            << bytes.left(bytes.size() - 1) << "G[S[a,b,c]]";
        QTest::newRow("huge recordTotal, no records") << bytes.left(8) << "";
        // The same outcome with a correct total: the cut at 119 + 20 = 139 is before the file's
        // full 156 bytes.
        store.setRecordTotal(4);
        QTest::newRow("file shorter than recordTotal")
            << store.indexBytes().left(fourth + 20) << "G[S[a,b,c]]";
    }
}

void TestVelkView::loadIndex()
{
    QFETCH(QByteArray, index);
    QFETCH(QString, catalogue);

    const QString path = index.isNull() ? folder.filePath(QStringLiteral("absent.idx"))
                                        : writeIndex(index);
    VELKView view;
    view.loadIndex(path);
    // The outline is compared first, without values, as it then needs no cast; the class of the
    // items is checked on the next line.
    QCOMPARE(outline(view), catalogue);
    QCOMPARE(catalogueFault(view), QString());
    // Runs on each row, so the damaged, empty and absent files also hold the direct read to the
    // tree's result.
    QCOMPARE(allGroupsFault(path), QString());
    QCOMPARE(view.headerItem()->text(0), QStringLiteral("Designs"));
    QCOMPARE(view.columnCount(), 1);
}

void TestVelkView::unreadBytesDontMatter_data()
{
    QTest::addColumn<char>("fill");
    QTest::newRow("00") << '\0';
    // 7F and 80 lie on either side of the sign change of a signed byte, so a reader that took this
    // byte for part of a length would go wrong in different ways.
    QTest::newRow("7F") << '\x7F';
    QTest::newRow("80") << '\x80';
    QTest::newRow("FF") << '\xFF';
}

void TestVelkView::unreadBytesDontMatter()
{
    QFETCH(char, fill);

    StoreWriter store;
    store.addIndexRecord("G1", "S1", "a", 32, 5);
    store.addIndexRecord("G2", "", "bc", -1, 0);
    // Each byte of the two values is different, so bytes swapped or a field read from the wrong
    // place would change the numbers. The design's name is empty, which makes the outline show the
    // values alone.
    store.addIndexRecord("G1", "S1", "", 0x1122334455667788, 0x01020304);
    VELKView plain;
    plain.loadIndex(writeIndex(store.indexBytes()));
    VELKView filled;
    filled.loadIndex(writeIndex(withUnreadBytes(store.indexBytes(), fill)));

    // The plain index is held to fixed text first. Comparing the two views alone would pass if
    // both were read wrongly in the same way.
    QCOMPARE(outline(plain, true),
             QStringLiteral("G1[S1[a(32:5),(1234605616436508552:16909060)]],G2[[bc(-1:0)]]"));
    QCOMPARE(outline(filled, true), outline(plain, true));
}

void TestVelkView::designValuesKept_data()
{
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint32>("recordCount");

    QTest::newRow("-1 and 0, as on groups") << qint64(-1) << 0;
    QTest::newRow("ordinary") << qint64(32) << 5;
    // 4294967295 needs more than 32 bits as a signed number; cut to a qint32 it would read as -1.
    QTest::newRow("low half all ones") << qint64(0xFFFFFFFF) << 1;
    QTest::newRow("negative") << qint64(-2) << -1;
    QTest::newRow("largest") << std::numeric_limits<qint64>::max()
                             << std::numeric_limits<qint32>::max();
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min()
                              << std::numeric_limits<qint32>::min();
}

void TestVelkView::designValuesKept()
{
    QFETCH(qint64, offset);
    QFETCH(qint32, recordCount);

    StoreWriter store;
    store.addIndexRecord("G", "S", "a", offset, recordCount);
    const QString path = writeIndex(store.indexBytes());
    VELKView view;
    view.loadIndex(path);
    QCOMPARE(allGroupsFault(path), QString());

    QCOMPARE(outline(view), QStringLiteral("G[S[a]]"));
    QCOMPARE(catalogueFault(view), QString());
    // The outline compared above guarantees the one design at this place, and catalogueFault that
    // it is a VELKItem, so neither the child calls nor the cast can go wrong here.
    const auto *design = static_cast<const VELKItem *>(view.topLevelItem(0)->child(0)->child(0));
    QCOMPARE(design->getOffset(), offset);
    QCOMPARE(design->getRecordCount(), recordCount);
}

// Thousands of records of every name length, so that records straddle the boundaries of
// whatever blocks the index is read in; the file may be cut short at `length` bytes.
void TestVelkView::recordsAcrossReadBlocks_data()
{
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<int>("designs");

    constexpr int Records = 3000;
    // Record i has a design name of i % 128 bytes: 34 + 1 + 1 + i % 128 bytes in all.
    auto recordEnd = [](int records) {
        // Starts after the 8 bytes of the header. recordEnd(2) is 8 + 36 + 37 = 81. The sum holds
        // only for the one-letter group and subgroup names that recordsAcrossReadBlocks writes.
        qsizetype end = 8;
        for (int i = 0; i < records; ++i)
            end += 36 + i % 128;
        return end;
    };
    QTest::newRow("whole file") << recordEnd(Records) << Records;
    QTest::newRow("cut after a record") << recordEnd(1777) << 1777;
    // Record 2001 has a name of 2001 % 128 = 81 bytes and is 117 bytes long, so 30 bytes of it are
    // an incomplete record and the 2001 before it remain.
    QTest::newRow("cut in a record") << recordEnd(2001) + 30 << 2001;
    QTest::newRow("cut before the last byte") << recordEnd(Records) - 1 << Records - 1;
}

void TestVelkView::recordsAcrossReadBlocks()
{
    QFETCH(qsizetype, length);
    QFETCH(int, designs);

    // Must equal the Records of the data function, whose lengths are worked out for this same
    // file.
    constexpr int Records = 3000;
    StoreWriter store;
    // Each record has values of its own, so a slip by one record shows. Offsets run from -7 to
    // 2999008990, past the range of a qint32, which is why i is widened before the multiplication;
    // the counts start at -5.
    for (int i = 0; i < Records; ++i)
        store.addIndexRecord("G", "S", QByteArray(i % 128, char('a' + i % 26)),
                             qint64(i) * 1000003 - 7, i - 5);
    VELKView view;
    view.loadIndex(writeIndex(store.indexBytes().left(length)));

    QCOMPARE(view.topLevelItemCount(), 1);
    QCOMPARE(view.topLevelItem(0)->childCount(), 1);
    const QTreeWidgetItem *subgroup = view.topLevelItem(0)->child(0);
    // The header still claims 3000 records when the file is cut, so this count shows that reading
    // stopped at the last complete one.
    QCOMPARE(subgroup->childCount(), designs);
    for (int i = 0; i < designs; ++i) {
        const auto *design = static_cast<const VELKItem *>(subgroup->child(i));
        QCOMPARE(design->text(0), QString(i % 128, QChar(u'a' + i % 26)));
        QCOMPARE(design->getOffset(), qint64(i) * 1000003 - 7);
        QCOMPARE(design->getRecordCount(), i - 5);
    }
}

void TestVelkView::scatteredRecordsFiledInFirstOccurrenceOrder_data()
{
    QTest::addColumn<int>("groups");
    QTest::addColumn<int>("subgroupsPerGroup");
    QTest::addColumn<int>("records");
    // Bounds the x's added to names. At 120 the longest group or subgroup name has 123 bytes and
    // the longest design name 126, within the 127 a length byte allows. A larger value or longer
    // numbers must keep to that limit.
    QTest::addColumn<int>("longestPadding");
    // The first sortedRecords records are put in order of their groups (stable), and with
    // bySubgroup also of their subgroups within a group: the catalogue's own order up to there.
    QTest::addColumn<int>("sortedRecords");
    QTest::addColumn<bool>("bySubgroup");

    // 2000 records are drawn from 50 * 400 = 20000 pairs of group and subgroup, so few of them
    // share a subgroup.
    QTest::newRow("every record a subgroup of its own") << 50 << 400 << 2000 << 120 << 0 << false;
    // Only 7 * 20 = 140 subgroups for 20000 records, about 143 designs each.
    QTest::newRow("many designs per subgroup") << 7 << 20 << 20000 << 120 << 0 << false;
    QTest::newRow("one subgroup name in many groups") << 600 << 1 << 6000 << 120 << 0 << false;
    // Short records, each filing a subgroup of its own: the filing outgrows the memory it
    // reserved from the file's size many times over.
    QTest::newRow("short names, a subgroup each") << 3 << 20000 << 20000 << 1 << 0 << false;
    QTest::newRow("catalogue order") << 40 << 30 << 6000 << 120 << 6000 << true;
    // The second half is not sorted, so groups already passed come back and the reading has to
    // change over from ordered to scattered records.
    QTest::newRow("catalogue order, then scattered") << 40 << 30 << 6000 << 120 << 3000 << true;
    QTest::newRow("groups together, their subgroups taking turns")
        << 40 << 30 << 6000 << 120 << 6000 << false;
    QTest::newRow("groups together with subgroups taking turns, then scattered")
        << 40 << 30 << 6000 << 120 << 3000 << false;
    QTest::newRow("one subgroup name in many groups, in order")
        << 600 << 1 << 6000 << 120 << 6000 << true;
    // Each group's records outgrow the memory a group read in order is filed in at first, and
    // the next group is filed in that memory again.
    QTest::newRow("large groups in order, their subgroups taking turns")
        << 3 << 40 << 30000 << 120 << 30000 << false;
}

// Records of many groups and subgroups in a seeded random order, with names of every length, so
// that lookups collide, tables grow and subgroups are filled out of order, all of them or after
// a first part in order: the catalogue is the grouping by first occurrence, worked out here by a
// plain search. The command line's catalogue is the same tree.
void TestVelkView::scatteredRecordsFiledInFirstOccurrenceOrder()
{
    QFETCH(int, groups);
    QFETCH(int, subgroupsPerGroup);
    QFETCH(int, records);
    QFETCH(int, longestPadding);
    QFETCH(int, sortedRecords);
    QFETCH(bool, bySubgroup);

    // The seed depends on the row alone, so a failure can be repeated. The C++ standard fixes the
    // numbers this engine gives, and taking remainders instead of using a distribution keeps them
    // the same with every standard library.
    std::mt19937 random(quint32(groups * 31 + records));
    // The digits are followed by x's only, so different numbers cannot give the same name. With
    // padding up to 120, 3 gives "S3xxx"; with 1 the remainder is always 0 and it is "S3".
    auto nameOf = [&](char first, int number) {
        return first + QByteArray::number(number) + QByteArray(number % longestPadding, 'x');
    };
    struct Filed
    {
        int group;
        int subgroup;
    };
    QList<Filed> filed;
    for (int i = 0; i < records; ++i) {
        const int group = int(random() % quint32(groups));
        // Subgroup names repeat across groups: only the pair names a subgroup.
        filed.append({group, int(random() % quint32(subgroupsPerGroup))});
    }
    // A stable sort, so records that compare equal keep the order in which they were drawn.
    // Without bySubgroup all records of a group are equal, which leaves its subgroups taking
    // turns. With sortedRecords 0 the range is empty and nothing moves.
    std::stable_sort(filed.begin(), filed.begin() + sortedRecords, [&](Filed a, Filed b) {
        return a.group != b.group ? a.group < b.group : bySubgroup && a.subgroup < b.subgroup;
    });
    // A group's name with its subgroups, each paired with the names of its designs, all in order
    // of first occurrence.
    struct Expected
    {
        QByteArray name;
        QList<QPair<QByteArray, QStringList>> subgroups;
    };
    QList<Expected> expected;
    StoreWriter store;
    for (int i = 0; i < records; ++i) {
        const QByteArray group = nameOf('G', filed[i].group);
        const QByteArray subgroup = nameOf('S', filed[i].subgroup);
        // From 0 to longestPadding + 6 bytes long. Names may repeat within a subgroup, and each
        // must still give a design of its own.
        const QByteArray design = QByteArray(int(random() % quint32(longestPadding + 7)),
                                             char('a' + i % 26));
        store.addIndexRecord(group, subgroup, design, i, 1);

        // A new name goes to the end of the list, which is what gives the order of first
        // occurrence. The iterator is taken from insert because inserting can move the list's
        // memory and leave the old one invalid.
        auto g = std::find_if(expected.begin(), expected.end(),
                              [&](const Expected &e) { return e.name == group; });
        if (g == expected.end())
            g = expected.insert(expected.end(), {group, {}});
        // Searched within the group found above only, since the same subgroup name in another
        // group is a different subgroup.
        auto s = std::find_if(g->subgroups.begin(), g->subgroups.end(),
                              [&](const auto &e) { return e.first == subgroup; });
        if (s == g->subgroups.end())
            s = g->subgroups.insert(g->subgroups.end(), {subgroup, {}});
        s->second.append(QString::fromLatin1(design));
    }
    QStringList groupTexts;
    for (const Expected &group : std::as_const(expected)) {
        QStringList subgroupTexts;
        for (const auto &subgroup : group.subgroups)
            subgroupTexts << QString::fromLatin1(subgroup.first) + u'[' + subgroup.second.join(u',')
                    + u']';
        groupTexts << QString::fromLatin1(group.name) + u'[' + subgroupTexts.join(u',') + u']';
    }

    const QString indexPath = writeIndex(store.indexBytes());
    VELKView view;
    view.loadIndex(indexPath);
    QCOMPARE(outline(view), groupTexts.join(u','));
    CatalogueTree tree;
    QVERIFY(tree.read(indexPath));
    // With values this time: the offset is the record's number, so designs of equal name that
    // changed places would show here.
    QCOMPARE(outline(tree), outline(view, true));
    // Checks the test's own data: only the rows sorted to the end may have their groups together.
    // Otherwise allGroupsFault would test another case than the row is named for.
    QCOMPARE(groupsTogether(indexPath), sortedRecords == records);
    QCOMPARE(allGroupsFault(indexPath), QString());
}

void TestVelkView::laterLoadReplacesCatalogue()
{
    const QString first = writeIndex(storeOf({"G1/S1/a", "G2/S2/b"}).indexBytes());
    const QString second = writeIndex(storeOf({"G2/S2/c", "G3/S1/d"}).indexBytes());

    VELKView view;
    view.loadIndex(first);
    QCOMPARE(outline(view), QStringLiteral("G1[S1[a]],G2[S2[b]]"));
    // G2/S2 occurs in both files: it must be built afresh, not joined to the removed item.
    view.loadIndex(second);
    QCOMPARE(outline(view), QStringLiteral("G2[S2[c]],G3[S1[d]]"));
    // The same file twice in a row must not double its designs.
    view.loadIndex(second);
    QCOMPARE(outline(view), QStringLiteral("G2[S2[c]],G3[S1[d]]"));
    // A load that finds no file still removes the former catalogue but keeps the header, and the
    // view can be loaded again afterwards.
    view.loadIndex(folder.filePath(QStringLiteral("absent.idx")));
    QCOMPARE(outline(view), QString());
    QCOMPARE(view.headerItem()->text(0), QStringLiteral("Designs"));
    view.loadIndex(first);
    QCOMPARE(outline(view), QStringLiteral("G1[S1[a]],G2[S2[b]]"));
}

void TestVelkView::renameInPlaceChangesTextOnly()
{
    StoreWriter store;
    store.addIndexRecord("G", "S", "a", 32, 5);
    store.addIndexRecord("G", "S", "b", 64, 1);
    const QString path = writeIndex(store.indexBytes());

    VELKView view;
    view.loadIndex(path);
    // The design must be laid out and the window shown before its editor can open, as the items
    // start inside collapsed parents.
    view.expandAll();
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // Through the view's own editor, as a user renames.
    QTreeWidgetItem *design = view.topLevelItem(0)->child(0)->child(0);
    view.editItem(design);
    QLineEdit *editor = nullptr;
    // The search is repeated until the editor exists and is visible. When the time runs out the
    // macro returns from the test, so editor is not null in the lines below.
    QTRY_VERIFY((editor = view.findChild<QLineEdit *>()) && editor->isVisible());
    // The editor starts with the old name; selecting all of it makes the typed text replace it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("renamed"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(design->text(0), QStringLiteral("renamed"));
    view.topLevelItem(0)->setText(0, QStringLiteral("group renamed"));

    // The design's own values and its sibling must be untouched by the new texts.
    QCOMPARE(outline(view, true), QStringLiteral("group renamed[S[renamed(32:5),b(64:1)]]"));
    QCOMPARE(catalogueFault(view), QString());

    // The names come from the file again, so both renames are gone after loading: a rename lives
    // only in the item.
    view.loadIndex(path);
    QCOMPARE(outline(view, true), QStringLiteral("G[S[a(32:5),b(64:1)]]"));
}

void TestVelkView::viewSettings()
{
    VELKView view;
    QCOMPARE(view.columnCount(), 1);
    QCOMPARE(view.headerItem()->text(0), QStringLiteral("Designs"));
    QCOMPARE(view.selectionMode(), QAbstractItemView::ExtendedSelection);
    QVERIFY(view.dragEnabled());
    // Sorting would replace the order of first occurrence that the other tests expect.
    QVERIFY(!view.isSortingEnabled());
    QCOMPARE(view.topLevelItemCount(), 0);
}

void TestVelkView::itemsCanBeSelected()
{
    VELKView view;
    view.loadIndex(writeIndex(storeOf({"G/S/a", "G/S/b", "H/T/c"}).indexBytes()));
    view.expandAll();
    // The clicks are sent to positions in the viewport, so the eight rows should fit in the window
    // without scrolling.
    view.resize(300, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QTreeWidgetItem *group = view.topLevelItem(0);
    QTreeWidgetItem *design = group->child(0)->child(1);
    design->setSelected(true);
    QCOMPARE(view.selectedItems(), QList<QTreeWidgetItem *>{design});

    // By the mouse: a click selects one item, a Ctrl+click adds another.
    auto click = [&](QTreeWidgetItem *item, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers,
                          view.visualItemRect(item).center());
    };
    QTreeWidgetItem *other = view.topLevelItem(1)->child(0)->child(0);
    // A plain click also has to drop the design that setSelected chose above, so the group alone
    // remains.
    click(group, Qt::NoModifier);
    QCOMPARE(view.selectedItems(), QList<QTreeWidgetItem *>{group});
    click(other, Qt::ControlModifier);
    QCOMPARE(view.selectedItems().size(), 2);
    QVERIFY(group->isSelected() && other->isSelected());
}

// Creates the QApplication that widgets need before the tests run.
QTEST_MAIN(TestVelkView)
#include "tst_velkview.moc"
