// velk-export's items as users give them: every path that list prints, in each of its forms,
// given back as an ITEM or through --items-from, exports exactly that item; patterns of
// --wildcards; a --to that is made or refused; -v, which is --version.

#include "foldertree.h"
#include "mltreference.h"
#include "storewriter.h"
#include "velkexportprocess.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A group, subgroup and design, as the index holds their names: Latin-1 bytes.
struct Design
{
    QByteArray group;
    QByteArray subgroup;
    QByteArray name;
};

QStringList namesOf(const Design &design)
{
    return {QString::fromLatin1(design.group), QString::fromLatin1(design.subgroup),
            QString::fromLatin1(design.name)};
}

// The designs whose names a listing must keep apart from every other, each with records of
// its own.
const QList<std::pair<const char *, Design>> &awkwardDesigns()
{
    static const QList<std::pair<const char *, Design>> designs{
        {"bell", {"Names", "All", "bell\x07"}},
        {"terminal escape", {"Names", "All", "\x1b]0;title\x07\x1b[31mred"}},
        {"newline", {"Names", "All", "two\nlines"}},
        {"tab and return", {"Names", "All", "a\tb\r"}},
        {"DEL and C1", {"Names", "All", "\x7f\x85\x9b"}},
        {"escape look-alike", {"Names", "All", "back\\nslash\\x41"}},
        {"star", {"Names", "All", "*"}},
        {"bracket", {"Names", "All", "[a]"}},
        {"trailing backslash", {"Names", "All", "end\\"}},
        {"slash", {"Names", "All", "a/b"}},
        {"Latin-1",
         {"Names", "All",
          "Gr\xf6\xdf"
          "e"}},
        {"empty", {"Names", "All", ""}},
        {"a", {"Names", "All", "a"}}, // what "*" and "[a]" would match as patterns
        {"newline in the group", {"Two\nlines", "S", "D"}},
        {"second of one name", {"Other", "All", "a"}},
    };
    return designs;
}

QList<ComponentRecord> recordsOf(int seed)
{
    QList<ComponentRecord> records;
    for (int i = 0; i <= seed % 3; ++i)
        records.append({i % 2, seed, i, seed * 7, i % 4, 99, seed + i});
    return records;
}

// The files of a tree, with their bytes; folders left out.
QStringList filesOf(const QString &root)
{
    QStringList files;
    for (const QString &line : treeOf(root)) {
        if (!line.endsWith(QLatin1Char('/')))
            files.append(line);
    }
    return files;
}

} // namespace

class TestVelkExportItems : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void listedPathExportsItsItem_data();
    void listedPathExportsItsItem();
    void patternsExportWhatTheyMatch_data();
    void patternsExportWhatTheyMatch();
    void itemsInTheOrderGiven_data();
    void itemsInTheOrderGiven();
    void toFolder_data();
    void toFolder();
    void versionTakesNoCommand();

private:
    // The tree that exporting items writes, into a fresh folder.
    QStringList exported(const QStringList &items, const QStringList &options = {});
    QStringList storeArguments() const { return {"--store", store.path()}; }

    QTemporaryDir store;
    std::unique_ptr<QTemporaryDir> work;
};

void TestVelkExportItems::initTestCase()
{
    QVERIFY(store.isValid());
    StoreWriter writer;
    int seed = 1;
    for (const auto &[title, design] : awkwardDesigns())
        writer.addDesign(design.group, design.subgroup, design.name, recordsOf(seed++));
    writer.addDesign("Kitchens", "Galley", "Compact", recordsOf(seed++));
    writer.addDesign("Kitchens", "Galley", "Pantry", recordsOf(seed++));
    writer.addDesign("Kitchens", "Island", "Bar", recordsOf(seed++));
    writer.addDesign("Kitchens", "Galley", "Compact", recordsOf(seed++));
    writer.addDesign("Kitchens", "", "Loose", recordsOf(seed++)); // a subgroup without a name
    QVERIFY(writer.writeTo(store.path()));
}

void TestVelkExportItems::init()
{
    work = std::make_unique<QTemporaryDir>();
    QVERIFY(work->isValid());
}

QStringList TestVelkExportItems::exported(const QStringList &items, const QStringList &options)
{
    QTemporaryDir into;
    const VelkExportRun run = velkExport(
        storeArguments() + QStringList{"export", "--to", into.path()} + options + items);
    if (run.status != 0)
        qWarning("velk-export: %d %s", run.status, run.err.constData());
    return treeOf(into.path());
}

void TestVelkExportItems::listedPathExportsItsItem_data()
{
    QTest::addColumn<int>("design"); // in awkwardDesigns()
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("via");

    for (int design = 0; design < awkwardDesigns().size(); ++design) {
        for (const char *form : {"list", "--json", "--null"}) {
            for (const char *via : {"argument", "--items-from", "standard input"}) {
                QTest::addRow("%s, %s, %s", awkwardDesigns()[design].first, form, via)
                    << design << QString::fromLatin1(form) << QString::fromLatin1(via);
            }
        }
    }
}

// The design's path as the listing gives it, handed back to export, writes that design's file
// and no other.
void TestVelkExportItems::listedPathExportsItsItem()
{
    QFETCH(int, design);
    QFETCH(QString, form);
    QFETCH(QString, via);

    const QStringList names = namesOf(awkwardDesigns()[design].second);
    // Lines and NUL-ended paths are in catalogue order, as the JSON document is: the design's
    // place there is its line's.
    const VelkExportRun json = velkExport(storeArguments() + QStringList{"list", "--json"});
    QCOMPARE(json.status, 0);
    int place = 0;
    int found = -1;
    QString jsonPath;
    for (const QJsonValue group : QJsonDocument::fromJson(json.out)["groups"].toArray()) {
        ++place;
        for (const QJsonValue subgroup : group["subgroups"].toArray()) {
            ++place;
            for (const QJsonValue item : subgroup["designs"].toArray()) {
                if (QStringList{group["name"].toString(), subgroup["name"].toString(),
                                item["name"].toString()}
                    == names) {
                    QCOMPARE(found, -1); // one design of those names
                    found = place;
                    jsonPath = item["path"].toString();
                }
                ++place;
            }
        }
    }
    QVERIFY(found >= 0);

    QString path = jsonPath;
    const bool nul = form == QLatin1String("--null");
    if (form != QLatin1String("--json")) {
        const VelkExportRun listed = velkExport(
            storeArguments() + (nul ? QStringList{"list", "--null"} : QStringList{"list"}));
        QCOMPARE(listed.status, 0);
        const QList<QByteArray> lines = listed.out.split(nul ? '\0' : '\n');
        QCOMPARE(lines.size(), place + 1); // each ended, the last too
        path = QString::fromUtf8(lines[found]);
        if (!nul) {
            QCOMPARE(path, jsonPath);
            for (const QChar c : path)
                QVERIFY2(c.unicode() >= 0x20 && (c.unicode() < 0x7f || c.unicode() > 0x9f),
                         qPrintable(path));
        }
    }

    QStringList arguments = storeArguments() + QStringList{"export", "--to", work->path()};
    QByteArray input;
    if (via == QLatin1String("argument")) {
        arguments.append(path);
    } else {
        const QByteArray item = path.toUtf8() + (nul ? '\0' : '\n');
        const QString file = QDir(store.path()).filePath(QStringLiteral("items"));
        if (via == QLatin1String("--items-from")) {
            QFile list(file);
            QVERIFY(list.open(QIODevice::WriteOnly));
            list.write(item);
            arguments += QStringList{"--items-from", file};
        } else {
            input = item;
            arguments += QStringList{"--items-from", "-"};
        }
        if (nul)
            arguments.append(QStringLiteral("--null"));
    }
    const VelkExportRun run = velkExport(arguments, {}, input);
    QVERIFY2(run.status == 0, run.err.constData());
    const QStringList files = filesOf(work->path());
    QCOMPARE(files.size(), 1);
    QVERIFY2(files[0].endsWith(
                 FolderTree::fileLine(QString(), MltReference::mltOf(recordsOf(design + 1)))),
             qPrintable(files[0]));
}

void TestVelkExportItems::patternsExportWhatTheyMatch_data()
{
    QTest::addColumn<QStringList>("items");    // given with --wildcards
    QTest::addColumn<QStringList>("expected"); // the items they stand for, without

    QTest::newRow("every subgroup")
        << QStringList{"Kitchens/*"}
        << QStringList{"Kitchens/Galley", "Kitchens/Island", "Kitchens/"};
    QTest::newRow("designs of two of one name")
        << QStringList{"Kitchens/Galley/C*"} << QStringList{"Kitchens/Galley/Compact"};
    QTest::newRow("a set, across groups and subgroups, in catalogue order")
        << QStringList{"*/*/[PB]*"} << QStringList{"Kitchens/Galley/Pantry", "Kitchens/Island/Bar"};
    QTest::newRow("one character") << QStringList{"K?tchens"} << QStringList{"Kitchens"};
    QTest::newRow("a star escaped") << QStringList{"Names/All/\\*"} << QStringList{"Names/All/*"};
    QTest::newRow("a bracket escaped")
        << QStringList{"Names/All/\\[a]"} << QStringList{"Names/All/[a]"};
    QTest::newRow("a bracket in a set")
        << QStringList{"Names/All/[[]a]"} << QStringList{"Names/All/[a]"};
    QTest::newRow("never across a slash") << QStringList{"Names/*/a"} << QStringList{"Names/All/a"};
    QTest::newRow("trailing slash") << QStringList{"N?mes/"} << QStringList{"Names"};
    QTest::newRow("trailing slash, where a subgroup has no name")
        << QStringList{"K?tchens/"} << QStringList{"Kitchens/"};
    QTest::newRow("patterns in the order given, an item twice")
        << QStringList{"Kitchens/Island/*", "*/I*"}
        << QStringList{"Kitchens/Island/Bar", "Kitchens/Island"};
}

// A pattern exports every item it matches, each once, as those items given one by one.
void TestVelkExportItems::patternsExportWhatTheyMatch()
{
    QFETCH(QStringList, items);
    QFETCH(QStringList, expected);

    const QStringList written = exported(items, {"--wildcards"});
    QVERIFY(!written.isEmpty());
    QCOMPARE(written, exported(expected));
}

void TestVelkExportItems::itemsInTheOrderGiven_data()
{
    QTest::addColumn<QStringList>("arguments"); // FILE: --items-from a file of "Other/All/a"
    QTest::addColumn<QStringList>("expected");

    const QString names = QStringLiteral("Names/All/a");
    const QString other = QStringLiteral("Other/All/a");
    QTest::newRow("the file after an item")
        << QStringList{names, "--items-from", "FILE"} << QStringList{names, other};
    QTest::newRow("the file before an item")
        << QStringList{"--items-from", "FILE", names} << QStringList{other, names};
    QTest::newRow("the file between items, its value after =")
        << QStringList{names, "--items-from=FILE", "Kitchens/Island/Bar"}
        << QStringList{names, other, "Kitchens/Island/Bar"};
    QTest::newRow("the file twice, among options")
        << QStringList{"--items-from", "FILE", "--quiet", names, "--items-from", "FILE"}
        << QStringList{other, names, other};
}

// Items of --items-from and of the command line are exported in the order given: the first
// of two designs of one name takes the name, the second gets " (2)".
void TestVelkExportItems::itemsInTheOrderGiven()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);

    const QString file = work->filePath(QStringLiteral("items"));
    QFile list(file);
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write("Other/All/a\n");
    list.close();
    for (QString &argument : arguments)
        argument.replace(QLatin1String("FILE"), file);
    const QStringList written = exported(arguments);
    QCOMPARE(written.size(), expected.size());
    QCOMPARE(written, exported(expected));
}

void TestVelkExportItems::toFolder_data()
{
    QTest::addColumn<QString>("to"); // beneath the work folder; "file" is a file there
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("status");

    QTest::newRow("there") << "." << QStringList{"Kitchens/Island"} << 0;
    QTest::newRow("missing, with its parents")
        << "new/and/deeper" << QStringList{"Kitchens/Island"} << 0;
    QTest::newRow("missing, with a trailing slash")
        << "new/" << QStringList{"Kitchens/Island"} << 0;
    QTest::newRow("a file") << "file" << QStringList{"Kitchens/Island"} << 2;
    QTest::newRow("beneath a file") << "file/new" << QStringList{"Kitchens/Island"} << 2;
    QTest::newRow("missing, for an unknown item")
        << "new" << QStringList{"Kitchens/Island", "Kitchens/Nope"} << 2;
    QTest::newRow("missing, for a pattern that matches nothing")
        << "new" << QStringList{"--wildcards", "Kitchens/Z*"} << 2;
}

// --to is made with its parents where it is missing; one that is not a folder is a usage
// error, and so is an item that stands for nothing: then nothing at all is made.
void TestVelkExportItems::toFolder()
{
    QFETCH(QString, to);
    QFETCH(QStringList, items);
    QFETCH(int, status);

    QFile file(work->filePath(QStringLiteral("file")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString folder = work->filePath(to);
    const VelkExportRun run = velkExport(storeArguments() + QStringList{"export", "--to", folder}
                                         + items);
    QCOMPARE(run.status, status);
    if (status == 0) {
        QCOMPARE(run.err, QByteArray());
        QStringList written = treeOf(folder);
        written.removeOne(QStringLiteral("file = "));
        QCOMPARE(written, exported({"Kitchens/Island"}));
    } else {
        QVERIFY(run.err.startsWith("velk-export: "));
        QCOMPARE(treeOf(work->path()), QStringList{"file = "});
    }
}

// -v is --version, as it always was; with a command it is a usage error that points to
// --verbose, and nothing is written.
void TestVelkExportItems::versionTakesNoCommand()
{
    const VelkExportRun version = velkExport({"-v"});
    QCOMPARE(version.status, 0);
    QVERIFY(version.out.startsWith("velk-export "));
    const VelkExportRun withCommand = velkExport(
        storeArguments() + QStringList{"-v", "export", "--to", work->path(), "Kitchens"});
    QCOMPARE(withCommand.status, 2);
    QVERIFY2(withCommand.err.contains("--verbose"), withCommand.err.constData());
    QCOMPARE(withCommand.out, QByteArray());
    QCOMPARE(treeOf(work->path()), QStringList());
}

QTEST_GUILESS_MAIN(TestVelkExportItems)
#include "tst_velkexportitems.moc"
