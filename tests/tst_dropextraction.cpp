/*
 * Drops hand-made velk/mlt payloads on an empty or prepared folder through a DirModel and compares
 * the resulting tree, the reported failures and the return value with what is expected. The small
 * entry builders return the bytes of a single payload entry, so a row spells out a payload by
 * adding entries together. One store is written before the first test and is then only read, while
 * each test and each data row gets a fresh work folder. Trees are compared as sorted lists of text
 * lines, and the same line format also sets up what is in the folder before a drop.
 */
#include "dirmodel.h"
#include "dragpayload.h"
#include "foldertree.h"
#include "mltreference.h"
#include "storewriter.h"
#include "velkview.h"

#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

namespace {

// Fills the sixth field with 0 for every record, so records here differ only in the other fields.
ComponentRecord record(qint32 kind, qint32 a, qint32 b, qint32 c, qint32 d, qint32 extra = 0)
{
    return ComponentRecord{kind, a, b, c, d, 0, extra};
}

// Goes through the mime data rather than the payload object, so the result is exactly what a drop
// target would read under this mime type. The returned bytes outlive the mime data, which ends
// here.
QByteArray bytesOf(const DragPayload &payload)
{
    const std::unique_ptr<QMimeData> data(payload.toMimeData());
    return data->data(DragPayload::mimeType);
}

// Uses a payload of its own for the one entry. Entries can be joined with + because a payload is
// just its entries one after the other.
QByteArray folderEntry(const QString &name)
{
    DragPayload payload;
    payload.writeFolder(name);
    return bytesOf(payload);
}

// Neither the count nor the offset is checked against the store here, which lets rows ask for
// negative counts and for offsets outside the data.
QByteArray designEntry(const QString &name, qint32 recordCount, qint64 offset)
{
    DragPayload payload;
    payload.writeDesign(name, recordCount, offset);
    return bytesOf(payload);
}

QByteArray endEntry()
{
    DragPayload payload;
    payload.writeEndOfFolder();
    return bytesOf(payload);
}

// The flag goes out low byte first: 2 becomes 02 00, -1 becomes FF FF and 256 becomes 00 01. The
// cast to quint16 keeps the shift from dragging the sign along. With 256, a reader that looked at
// the low byte alone would see 0 instead of an unknown flag.
QByteArray unknownEntry(qint16 flag)
{
    return QByteArray(1, char(flag & 0xFF)) + char(quint16(flag) >> 8);
}

// Lines that describe a tree of folders and files (see FolderTree).
constexpr auto folder = &FolderTree::folderLine;
constexpr auto file = &FolderTree::fileLine;

// Makes the tree that lines describe below root.
void makeTree(const QString &root, const QStringList &lines)
{
    // Lines are handled in the order given, and a file line does not make its folder, so a
    // folder's line has to come before the lines of the files in it.
    for (const QString &line : lines) {
        if (line.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir(root).mkpath(line));
            continue;
        }
        // Splits at the first separator, so a path must not contain " = " itself. For "A.mlt =
        // 6561" split is 5, the path is the first 5 characters and the hex digits start at 8. A
        // line without a separator gives -1 and one without a path gives 0, and both fail the
        // check.
        const qsizetype split = line.indexOf(QStringLiteral(" = "));
        QVERIFY(split > 0);
        QFile f(root + QLatin1Char('/') + line.left(split));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromHex(line.mid(split + 3).toLatin1()));
    }
}

// Works on a copy, so a row can list its tree in reading order although the comparison depends on
// the order of the lines.
QStringList sorted(QStringList lines)
{
    lines.sort();
    return lines;
}

} // namespace

class TestDropExtraction : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls this before every data row too, not just once per test function, so no row
    // sees the files of another.
    void init();

    void drop_data();
    void drop();
    void dataFileMissing();
    void sameSelectionDroppedTwice();
    void catalogueDragLandsAsDragged();
    void writtenFilesAreReadable();

private:
    // Drops data on the drop folder through a model reading designsPath.
    bool dropOn(const QMimeData &data, const QString &designsPath, QStringList *failures = nullptr);
    QString dropFolder() const;

    QTemporaryDir store;
    // The data file of the shared store. The parameter of dropOn() has the same name and hides
    // this member there, which lets a test name another data file.
    QString designsPath;
    std::unique_ptr<QTemporaryDir> work; // holds the drop folder and nothing else

    // The store's designs: their records, offsets and .mlt bytes.
    const QList<ComponentRecord> recordsA = {record(1, 1, 2, 3, 4, 5), record(0, 6, 7, 8, 9)};
    const QList<ComponentRecord> recordsB = {record(0, 10, 11, 12, 13)};
    const QList<ComponentRecord> recordsC = {record(2, 20, 21, 22, 23),
                                             record(1, 24, 25, 26, 27, 28),
                                             record(0, 29, 30, 31, 32)};
    // Where each design's records start in the data file, as the writer returned it. The payload
    // entries carry these values.
    qint64 offsetA = 0, offsetB = 0, offsetC = 0;
    // The size of the data in bytes, and so also the first offset that lies past its end.
    qint64 dataSize = 0;
    QByteArray mltA, mltB, mltC;
};

void TestDropExtraction::initTestCase()
{
    QVERIFY(store.isValid());
    ::umask(022); // the permissions of a new file are then 0644
    StoreWriter writer;
    offsetA = writer.addDesign("G", "S", "A", recordsA);
    offsetB = writer.addDesign("G", "S", "B", recordsB);
    // C's last record repeats its second: its file has three entries.
    offsetC = writer.addDesign("G", "S", "C", recordsC + QList<ComponentRecord>{recordsC[1]});
    // Has to come after the last addDesign(), or the rows that probe the end of the data would
    // point into the middle of it.
    dataSize = writer.dataBytes().size();
    QVERIFY(writer.writeTo(store.path()));
    designsPath = store.filePath(QStringLiteral("designs.bin"));
    mltA = MltReference::mltOf(recordsA);
    mltB = MltReference::mltOf(recordsB);
    // Made from the three distinct records, while the store holds four for C. A drop of C
    // therefore matches only if the repeated record is left out of the file.
    mltC = MltReference::mltOf(recordsC);
}

void TestDropExtraction::init()
{
    // The new folder is made before the old one is let go, and letting go of the old one deletes
    // it with all that the previous test dropped.
    work = std::make_unique<QTemporaryDir>();
    QVERIFY(work->isValid());
    // The drop folder sits one level down so that a file escaping it through a name such as ".."
    // would turn up in the work folder, where drop() looks for it.
    QVERIFY(QDir(work->path()).mkdir(QStringLiteral("drop")));
}

QString TestDropExtraction::dropFolder() const
{
    return work->filePath(QStringLiteral("drop"));
}

// Returns what dropMimeData() returned. Each call makes its own model, so nothing a model
// remembers about names or failures carries over from one drop to the next.
bool TestDropExtraction::dropOn(const QMimeData &data, const QString &designsPath,
                                QStringList *failures)
{
    DirModel model(designsPath);
    const QModelIndex target = model.index(dropFolder());
    // QVERIFY cannot be used here because it returns without a value, so a missing index ends the
    // program instead.
    if (!target.isValid())
        qFatal("no index for the drop folder");
    // Row and column -1 mean that the drop is on the target item itself, not between its children.
    const bool result = model.dropMimeData(&data, Qt::CopyAction, -1, -1, target);
    // The failures belong to the local model, so they are copied out before it goes.
    if (failures)
        *failures = model.lastDropFailures();
    return result;
}

void TestDropExtraction::drop_data()
{
    QTest::addColumn<QStringList>("before"); // the drop folder's tree before the drop
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QStringList>("after");    // the drop folder's tree after it
    QTest::addColumn<QStringList>("failures"); // empty: the drop succeeds

    const QString mlt = QStringLiteral("velk/mlt");
    // The counts are those in the store. C is asked for with 4 records although its file ends up
    // with three entries.
    const QByteArray A = designEntry("A", 2, offsetA);
    const QByteArray B = designEntry("B", 1, offsetB);
    const QByteArray C = designEntry("C", 4, offsetC);
    const QByteArray earlier = "earlier";
    // Stands both for an empty tree and for no failures. It is a typed list because the values of
    // a row must match the types of its columns.
    const QStringList none;

    QTest::newRow("a design alone") << none << mlt << A << QStringList{file("A.mlt", mltA)} << none;
    QTest::newRow("a subgroup") << none << mlt
                                << folderEntry("S") + A + B
            + endEntry() << QStringList{folder("S"), file("S/A.mlt", mltA), file("S/B.mlt", mltB)}
                                << none;
    // After A the first end leads back to G, so S0 and S2 become siblings of S1. S0 is made
    // although no design lands in it.
    QTest::newRow("a group with subgroups, one without designs")
        << none << mlt
        << folderEntry("G") + folderEntry("S1") + A + endEntry() + folderEntry("S0") + endEntry()
            + folderEntry("S2") + B + C + endEntry() + endEntry()
        << QStringList{folder("G"),
                       folder("G/S0"),
                       folder("G/S1"),
                       file("G/S1/A.mlt", mltA),
                       folder("G/S2"),
                       file("G/S2/B.mlt", mltB),
                       file("G/S2/C.mlt", mltC)}
        << none;
    // The two ends close S1 and then G, so B lands in the drop folder itself.
    QTest::newRow("a group with a design beside it")
        << none << mlt << folderEntry("G") + folderEntry("S1") + A + endEntry() + endEntry() + B
        << QStringList{folder("G"), folder("G/S1"), file("G/S1/A.mlt", mltA), file("B.mlt", mltB)}
        << none;
    // The first end closes S. The other two have nothing left to close and must not climb above
    // the drop folder, so A lands beside S.
    QTest::newRow("more ends than folders stay in the drop folder")
        << none << mlt << folderEntry("S") + endEntry() + endEntry() + endEntry() + A
        << QStringList{folder("S"), file("A.mlt", mltA)} << none;

    // Payloads without end entries: a folder after a design starts again at the drop folder,
    // a folder after a folder nests inside it, a design lands in the latest folder.
    QTest::newRow("no ends: second subgroup beside the group")
        << none << mlt << folderEntry("G") + folderEntry("S1") + A + folderEntry("S2") + B
        << QStringList{folder("G"), folder("G/S1"), file("G/S1/A.mlt", mltA), folder("S2"),
                       file("S2/B.mlt", mltB)}
        << none;
    // No design comes between the three folders, so each one opens inside the one before it.
    QTest::newRow("no ends: subgroup after an empty subgroup nests in it")
        << none << mlt << folderEntry("G") + folderEntry("S0") + folderEntry("S1") + A
        << QStringList{folder("G"), folder("G/S0"), folder("G/S0/S1"), file("G/S0/S1/A.mlt", mltA)}
        << none;
    // S2 follows a design and so starts at the drop folder. C follows B, not a folder, and stays
    // in S2.
    QTest::newRow("no ends: design after a group lands in its last subgroup")
        << none << mlt << folderEntry("G") + folderEntry("S1") + A + folderEntry("S2") + B + C
        << QStringList{folder("G"),  folder("G/S1"),         file("G/S1/A.mlt", mltA),
                       folder("S2"), file("S2/B.mlt", mltB), file("S2/C.mlt", mltC)}
        << none;

    // Unknown flags are two bytes each and change neither the folder nor the folder run.
    QTest::newRow("unknown flags skipped") << none << mlt
                                           << unknownEntry(2) + folderEntry("G") + unknownEntry(2)
            + folderEntry("S") + A + unknownEntry(-1) + unknownEntry(7) + B + unknownEntry(256)
            + folderEntry("T") + C + unknownEntry(2)
                                           << QStringList{folder("G"),
                                                          folder("G/S"),
                                                          file("G/S/A.mlt", mltA),
                                                          file("G/S/B.mlt", mltB),
                                                          folder("T"),
                                                          file("T/C.mlt", mltC)}
                                           << none;

    // Names.
    QTest::newRow("existing files replaced, existing folders used")
        << QStringList{file("A.mlt", earlier), folder("S"), file("S/other", earlier)} << mlt
        << A + folderEntry("S") + B + endEntry()
        << QStringList{file("A.mlt", mltA), folder("S"), file("S/other", earlier),
                       file("S/B.mlt", mltB)}
        << none;
    // The A.mlt from before the drop is replaced, but the one written by this drop is not: the
    // second A becomes "A (2)".
    QTest::newRow("two designs of one name")
        << QStringList{file("A.mlt", earlier)} << mlt << A + designEntry("A", 1, offsetB)
        << QStringList{file("A.mlt", mltA), file("A (2).mlt", mltB)} << none;
    // The second design takes "A (2)" under its own name, so the next A finds both 1 and 2 in use
    // and gets 3.
    QTest::newRow("numbers go past names already written")
        << none << mlt << A + designEntry("A (2)", 1, offsetB) + designEntry("A", 4, offsetC)
        << QStringList{file("A.mlt", mltA), file("A (2).mlt", mltB), file("A (3).mlt", mltC)}
        << none;
    // Names are counted per folder, so neither A gets a number.
    QTest::newRow("one name in two folders")
        << none << mlt << folderEntry("S1") + A + endEntry() + folderEntry("S2") + A + endEntry()
        << QStringList{folder("S1"), file("S1/A.mlt", mltA), folder("S2"), file("S2/A.mlt", mltA)}
        << none;
    // Slashes, backslashes and zero characters become "_", as in "a/b\c" to "a_b_c". A name of
    // nothing but dots has them replaced as well, ".." giving "__", since it would otherwise mean
    // a folder. "\.." keeps its dots: once the backslash is "_" it is harmless, and with the
    // suffix it reads "_...mlt". The explicit length 3 keeps the zero inside the string. The last
    // folder is not ended, so the last two designs land in it.
    QTest::newRow("separators, dots and zeros in names")
        << none << mlt
        << folderEntry("../up") + designEntry("a/b\\c", 1, offsetB) + endEntry() + folderEntry("..")
            + designEntry("..", 1, offsetB) + endEntry() + folderEntry(".")
            + designEntry(".", 1, offsetB) + endEntry()
            + folderEntry(QString::fromUtf16(u"n\0l", 3)) + designEntry("/", 1, offsetB)
            + designEntry("\\..", 1, offsetB)
        << QStringList{folder(".._up"),
                       file(".._up/a_b_c.mlt", mltB),
                       folder("__"),
                       file("__/__.mlt", mltB),
                       folder("_"),
                       file("_/_.mlt", mltB),
                       folder("n_l"),
                       file("n_l/_.mlt", mltB),
                       file("n_l/_...mlt", mltB)}
        << none;
    QTest::newRow("an empty name")
        << none << mlt << designEntry("", 1, offsetB) << QStringList{file(".mlt", mltB)} << none;

    // Record counts and offsets.
    QTest::newRow("no records need no data")
        << none << mlt << designEntry("Z", 0, -1) + designEntry("N", -3, dataSize + 10)
        << QStringList{file("Z.mlt", QByteArray(4, '\0')), file("N.mlt", QByteArray(4, '\0'))}
        << none;
    // One offset lies before the data, one exactly at its end and one beyond it. Each design fails
    // on its own: the failures come in payload order, A and B are still written, and the earlier
    // Neg.mlt keeps its content.
    QTest::newRow("offsets outside the data") << QStringList{file("Neg.mlt", earlier)} << mlt
                                              << designEntry("Neg", 1, -24) + A
            + designEntry("End", 1, dataSize) + designEntry("Past", 1, dataSize + 24)
            + B << QStringList{file("Neg.mlt", earlier), file("A.mlt", mltA), file("B.mlt", mltB)}
                                              << QStringList{"Neg", "End", "Past"};
    // C asks for five records where four are left, and Tail for two with 28 bytes left. A design
    // that cannot be read whole leaves no partial file and does not touch an earlier one.
    QTest::newRow("a design cut short")
        << QStringList{file("C.mlt", earlier)} << mlt
        << designEntry("C", 5, offsetC) + designEntry("Tail", 2, dataSize - 28) + B
        << QStringList{file("C.mlt", earlier), file("B.mlt", mltB)} << QStringList{"C", "Tail"};

    // Things in the way.
    QTest::newRow("a file where a folder must go")
        << QStringList{file("G", earlier)} << mlt
        << folderEntry("G") + folderEntry("S") + A + endEntry() + endEntry() + B
        << QStringList{file("G", earlier), file("B.mlt", mltB)} << QStringList{"G", "S", "A"};
    // Only A fails; the folder and what is in it stay, and B is written.
    QTest::newRow("a folder where a file must go")
        << QStringList{folder("A.mlt"), file("A.mlt/inside", earlier)} << mlt << A + B
        << QStringList{folder("A.mlt"), file("A.mlt/inside", earlier), file("B.mlt", mltB)}
        << QStringList{"A"};
    // An empty folder could be removed without losing a file, yet it too must stay.
    QTest::newRow("an empty folder where a file must go")
        << QStringList{folder("A.mlt")} << mlt << A + B
        << QStringList{folder("A.mlt"), file("B.mlt", mltB)} << QStringList{"A"};

    // The bytes are a valid payload, but under another format. The drop then writes nothing,
    // reports no failure and still returns true.
    QTest::newRow("data without velk/mlt")
        << none << QStringLiteral("text/plain") << folderEntry("S") + A << none << none;
    QTest::newRow("an empty payload") << none << mlt << QByteArray() << none << none;
}

// The drop folder's whole tree after a drop, and nothing made beside the drop folder.
void TestDropExtraction::drop()
{
    QFETCH(QStringList, before);
    QFETCH(QString, format);
    QFETCH(QByteArray, payload);
    QFETCH(QStringList, after);
    QFETCH(QStringList, failures);

    makeTree(dropFolder(), before);
    QMimeData data;
    data.setData(format, payload);
    QStringList reported;
    // The return value has to agree with the list: true exactly when nothing failed.
    QCOMPARE(dropOn(data, designsPath, &reported), failures.isEmpty());
    QCOMPARE(reported, failures);
    QCOMPARE(treeOf(dropFolder()), sorted(after));
    // Hidden and system entries are listed too, so a leftover temporary file beside the drop
    // folder would show.
    QCOMPARE(QDir(work->path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{"drop"});
}

// Without the data file only designs that need no data are written.
void TestDropExtraction::dataFileMissing()
{
    makeTree(dropFolder(), {file("A.mlt", "earlier")});
    QMimeData data;
    data.setData(DragPayload::mimeType,
                 folderEntry("S") + designEntry("A", 2, offsetA) + designEntry("Z", 0, 0)
                     + endEntry() + designEntry("A", 1, offsetB));
    QStringList failures;
    // Both designs named A need records and fail, each with an entry of its own under its bare
    // name. Z has a count of 0 and gets its four zero bytes, and the A.mlt from before stays as it
    // was.
    QVERIFY(!dropOn(data, store.filePath(QStringLiteral("missing.bin")), &failures));
    QCOMPARE(failures, (QStringList{"A", "A"}));
    QCOMPARE(treeOf(dropFolder()),
             sorted({file("A.mlt", "earlier"), folder("S"), file("S/Z.mlt", QByteArray(4, '\0'))}));
}

// A second drop of the same selection replaces the files of the first one for one.
void TestDropExtraction::sameSelectionDroppedTwice()
{
    QMimeData data;
    data.setData(DragPayload::mimeType,
                 folderEntry("S") + designEntry("A", 2, offsetA) + designEntry("A", 1, offsetB)
                     + endEntry() + designEntry("A", 4, offsetC));
    QVERIFY(dropOn(data, designsPath));
    const QStringList first = treeOf(dropFolder());
    QCOMPARE(first,
             sorted({folder("S"), file("S/A.mlt", mltA), file("S/A (2).mlt", mltB),
                     file("A.mlt", mltC)}));

    // Without this change a second drop that wrote nothing would pass as well. Each file is closed
    // at the end of its turn, before the drop replaces it.
    for (const QString &name : {"S/A.mlt", "S/A (2).mlt", "A.mlt"}) {
        QFile f(dropFolder() + QLatin1Char('/') + name);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("changed");
    }
    QVERIFY(dropOn(data, designsPath));
    // The numbering starts anew with each drop, so the same names come out and no "A (3).mlt"
    // appears.
    QCOMPARE(treeOf(dropFolder()), first);
}

// The catalogue's own drag of a group, with a design of another group beside it: the group's
// subgroups inside the group's folder, the design in the drop folder.
void TestDropExtraction::catalogueDragLandsAsDragged()
{
    QTemporaryDir save;
    StoreWriter writer;
    writer.addDesign("G", "S1", "A", recordsA);
    writer.addDesign("G", "S2", "B", recordsB);
    writer.addDesign("G", "S2", "Z", {}); // no records: left out of a group drag
    // S3 holds only a design without records, so the drag leaves a folder with nothing in it.
    writer.addDesign("G", "S3", "Y", {});
    writer.addDesign("H", "T", "C", recordsC);
    QVERIFY(writer.writeTo(save.path()));

    VELKView view;
    view.loadIndex(save.filePath(QStringLiteral("designs.idx")));
    QCOMPARE(view.topLevelItemCount(), 2);
    QTreeWidgetItem *group = view.topLevelItem(0);
    // The path is second group, first subgroup, first design. The check of the text below guards
    // against testing another item if the order of the view changes.
    QTreeWidgetItem *designC = view.topLevelItem(1)->child(0)->child(0);
    QCOMPARE(designC->text(0), QStringLiteral("C"));
    // The caller owns the mime data that the view returns.
    const std::unique_ptr<QMimeData> data(view.mimeData({group, designC}));

    // The offsets in this drag belong to the store written above, so its own data file has to be
    // read and not the shared one.
    QVERIFY(dropOn(*data, save.filePath(QStringLiteral("designs.bin"))));
    QCOMPARE(treeOf(dropFolder()),
             sorted({folder("G"), folder("G/S1"), file("G/S1/A.mlt", mltA), folder("G/S2"),
                     file("G/S2/B.mlt", mltB), folder("G/S3"), file("C.mlt", mltC)}));
}

// A .mlt file is an ordinary file that others may read.
void TestDropExtraction::writtenFilesAreReadable()
{
    QMimeData data;
    data.setData(DragPayload::mimeType,
                 designEntry("A", 2, offsetA) + designEntry("B", 1, offsetB));
    QVERIFY(dropOn(data, designsPath));
    // What 0644 looks like in Qt's flags. The User flags describe the current user, who owns the
    // files here, so they come along with the Owner flags. The comparison is exact: a missing read
    // right for others fails it, and so does an extra write right.
    const QFile::Permissions ordinary = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser
        | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther;
    for (const char *name : {"/A.mlt", "/B.mlt"})
        QCOMPARE(QFile::permissions(dropFolder() + QLatin1String(name)), ordinary);
}

// Also creates the application object before the tests run, which the catalogue view needs as a
// widget.
QTEST_MAIN(TestDropExtraction)
#include "tst_dropextraction.moc"
