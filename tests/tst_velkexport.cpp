// velk-export, run as users run it: a process without a display, its exit status, its standard
// output and error, and the tree it writes, compared with what a drop of the same catalogue
// items on a folder of the window's folder tree writes.

#include "dirmodel.h"
#include "exportfixture.h"
#include "foldertree.h"
#include "storewriter.h"
#include "velkexportprocess.h"
#include "velkitem.h"
#include "velkview.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <limits>
#include <memory>

#include <unistd.h>

namespace {

using exportfixture::seededRecords;

using Run = VelkExportRun;

} // namespace

class TestVelkExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void exportEqualsDrop_data();
    void exportEqualsDrop();
    void listRoundTrips();
    void allOfAnIndexInOrderEqualsDrop();
    void listAsJson();
    void listAsJsonKeepsOffsetsExact_data();
    void listAsJsonKeepsOffsetsExact();
    void listThatCannotBeWrittenFails_data();
    void listThatCannotBeWrittenFails();
    void exitStatus_data();
    void exitStatus();
    void failingDesignFailsAlone();
    void interruptLeavesCompleteFiles_data();
    void interruptLeavesCompleteFiles();
    void storeChangedDuringExport();
    void exportWithNoThreadToBeHad();

private:
    static constexpr int LargeDesigns = 20000;
    void writeLargeStore(const QString &folder, QByteArray &mlt);
    void startLargeExport(QProcess &process, const QString &folder);
    int completeFiles(const QByteArray &mlt);

    // The catalogue items at these paths of the window's catalogue, as selected in that order.
    QList<QTreeWidgetItem *> itemsAt(const QList<QStringList> &paths) const;
    // What a drop of items on an empty folder writes.
    QStringList droppedTree(const QList<QTreeWidgetItem *> &items);
    // What a drop of every group of view's catalogue, of the store in storeFolder, writes.
    static QStringList droppedGroups(const VELKView &view, const QString &storeFolder);
    static QStringList dropOf(const VELKView &view, const QString &storeFolder,
                              const QList<QTreeWidgetItem *> &items);

    QTemporaryDir store;
    std::unique_ptr<VELKView> catalogue;
    std::unique_ptr<QTemporaryDir> work;
};

void TestVelkExport::initTestCase()
{
    QVERIFY(store.isValid());
    StoreWriter writer;
    int seed = 1;
    const auto add = [&](const QByteArray &group, const QByteArray &subgroup,
                         const QByteArray &name) {
        writer.addDesign(group, subgroup, name, seededRecords(seed, seed % 5 + 1));
        ++seed;
    };
    add("Kitchens", "Galley", "Compact");
    add("Kitchens", "Galley", "Pantry");
    add("Kitchens", "Island", "Bar");
    add("G\xe4rten", "Terrasse",
        "Gro\xdf"
        "e Terrasse");                    // Latin-1 letters
    add("Kitchens", "Galley", "Compact"); // a second design of one name
    add("a/b", "c\\d", "e/\\f");          // separators inside names
    add("a/b", "c\\d", "plain");
    add("Offices", "", ""); // empty names
    writer.addIndexRecord("Offices", "Open", "No records", 0, 0);
    QVERIFY(writer.writeTo(store.path()));
    catalogue = std::make_unique<VELKView>();
    catalogue->loadIndex(store.filePath(QStringLiteral("designs.idx")));
    QCOMPARE(catalogue->topLevelItemCount(), 4);
}

void TestVelkExport::init()
{
    work = std::make_unique<QTemporaryDir>();
    QVERIFY(work->isValid());
}

QList<QTreeWidgetItem *> TestVelkExport::itemsAt(const QList<QStringList> &paths) const
{
    QList<QTreeWidgetItem *> items;
    for (const QStringList &path : paths) {
        QTreeWidgetItem *parent = catalogue->invisibleRootItem();
        for (qsizetype depth = 0; depth < path.size(); ++depth) {
            for (int i = 0; i < parent->childCount(); ++i) {
                QTreeWidgetItem *child = parent->child(i);
                if (child->text(0) != path[depth])
                    continue;
                if (depth + 1 == path.size())
                    items.append(child); // every item of the name, as velk-export takes them
                else
                    parent = child;
                if (depth + 1 < path.size())
                    break;
            }
        }
    }
    return items;
}

QStringList TestVelkExport::droppedTree(const QList<QTreeWidgetItem *> &items)
{
    return dropOf(*catalogue, store.path(), items);
}

QStringList TestVelkExport::droppedGroups(const VELKView &view, const QString &storeFolder)
{
    QList<QTreeWidgetItem *> groups;
    for (int i = 0; i < view.topLevelItemCount(); ++i)
        groups.append(view.topLevelItem(i));
    return dropOf(view, storeFolder, groups);
}

QStringList TestVelkExport::dropOf(const VELKView &view, const QString &storeFolder,
                                   const QList<QTreeWidgetItem *> &items)
{
    QTemporaryDir dropFolder;
    const std::unique_ptr<QMimeData> data(view.mimeData(items));
    DirModel model(QDir(storeFolder).filePath(QStringLiteral("designs.bin")));
    const QModelIndex target = model.index(dropFolder.path());
    model.dropMimeData(data.get(), Qt::CopyAction, -1, -1, target);
    return treeOf(dropFolder.path());
}

void TestVelkExport::exportEqualsDrop_data()
{
    QTest::addColumn<QStringList>("arguments");    // the items, as velk-export takes them
    QTest::addColumn<QList<QStringList>>("paths"); // the same items in the catalogue

    const QString gaerten = QString::fromLatin1("G\xe4rten");
    const QString terrasse = QString::fromLatin1("Gro\xdf"
                                                 "e Terrasse");
    QTest::newRow("a group") << QStringList{"Kitchens"} << QList<QStringList>{{"Kitchens"}};
    QTest::newRow("a subgroup") << QStringList{"Kitchens/Island"}
                                << QList<QStringList>{{"Kitchens", "Island"}};
    QTest::newRow("single designs")
        << QStringList{"Kitchens/Island/Bar", gaerten + "/Terrasse/" + terrasse}
        << QList<QStringList>{{"Kitchens", "Island", "Bar"}, {gaerten, "Terrasse", terrasse}};
    QTest::newRow("a group and one of its designs")
        << QStringList{"Kitchens", "Kitchens/Island/Bar"}
        << QList<QStringList>{{"Kitchens"}, {"Kitchens", "Island", "Bar"}};
    QTest::newRow("separators in names") << QStringList{"a\\/b/c\\\\d/e\\/\\\\f", "a\\/b"}
                                         << QList<QStringList>{{"a/b", "c\\d", "e/\\f"}, {"a/b"}};
    QTest::newRow("two designs of one name")
        << QStringList{"Kitchens/Galley/Compact"}
        << QList<QStringList>{{"Kitchens", "Galley", "Compact"}};
    QTest::newRow("empty names and no records")
        << QStringList{"Offices", "Offices//"}
        << QList<QStringList>{{"Offices"}, {"Offices", "", ""}};
}

void TestVelkExport::exportEqualsDrop()
{
    QFETCH(QStringList, arguments);
    QFETCH(QList<QStringList>, paths);

    const QList<QTreeWidgetItem *> items = itemsAt(paths);
    QVERIFY(items.size() >= paths.size());
    const QStringList expected = droppedTree(items);
    QVERIFY(!expected.isEmpty());
    const Run run = velkExport(QStringList{"--store", store.path(), "export", "--to", work->path()}
                               + arguments);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.err, QByteArray()); // not a terminal: no progress
    QCOMPARE(treeOf(work->path()), expected);
}

// Every line that list prints, given back to export, exports exactly that item; --all
// exports every group.
void TestVelkExport::listRoundTrips()
{
    const Run listed = velkExport({"--store", store.path(), "list"});
    QCOMPARE(listed.status, 0);
    const QStringList lines =
        QString::fromUtf8(listed.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);

    QList<QTreeWidgetItem *> inOrder;
    for (QTreeWidgetItemIterator it(catalogue.get()); *it; ++it)
        inOrder.append(*it);
    QCOMPARE(lines.size(), inOrder.size());
    int line = 0;
    for (QTreeWidgetItem *item : inOrder) {
        const QString path = lines[line++];
        QTemporaryDir into;
        const Run exported = velkExport(
            {"--store", store.path(), "export", "--to", into.path(), path});
        QVERIFY2(exported.status == 0, qPrintable(path + ": " + exported.err));
        // A line names every design of its name: those are the items it selects.
        QList<QTreeWidgetItem *> same;
        QTreeWidgetItem *parent = item->parent() ? item->parent() : catalogue->invisibleRootItem();
        for (int i = 0; i < parent->childCount(); ++i) {
            if (parent->child(i)->text(0) == item->text(0))
                same.append(parent->child(i));
        }
        QCOMPARE(treeOf(into.path()), droppedTree(same));
    }

    const Run all = velkExport({"--store", store.path(), "export", "--to", work->path(), "--all"});
    QCOMPARE(all.status, 0);
    QCOMPARE(treeOf(work->path()), droppedGroups(*catalogue, store.path()));
}

// An index with each group's records together is read straight into the drag data of every
// group: --all writes what a drop of every group writes, and names a failure by its catalogue
// path as ever. (The store of initTestCase has a group come back, which --all reads as a tree.)
void TestVelkExport::allOfAnIndexInOrderEqualsDrop()
{
    QTemporaryDir inOrder;
    StoreWriter writer;
    writer.addDesign("Kitchens", "Galley", "Compact", seededRecords(1, 2));
    writer.addDesign("Kitchens", "Galley", "Compact", seededRecords(2, 3)); // one name twice
    writer.addDesign("Kitchens", "Island", "Bar", seededRecords(3, 1));
    writer.addDesign("G\xe4rten", "", "", seededRecords(4, 2)); // Latin-1 and empty names
    writer.addIndexRecord("G\xe4rten", "Beete", "No records", 0, 0);
    writer.addDesign("a/b", "c\\d", "e/\\f", seededRecords(5, 1));
    QVERIFY(writer.writeTo(inOrder.path()));
    VELKView view;
    view.loadIndex(QDir(inOrder.path()).filePath(QStringLiteral("designs.idx")));
    QCOMPARE(view.topLevelItemCount(), 3);

    const Run all = velkExport(
        {"--store", inOrder.path(), "export", "--to", work->path(), "--all"});
    QCOMPARE(all.status, 0);
    QCOMPARE(all.err, QByteArray());
    QCOMPARE(treeOf(work->path()), droppedGroups(view, inOrder.path()));

    QTemporaryDir blocked;
    QVERIFY(QDir(blocked.path()).mkpath(QStringLiteral("Kitchens/Island/Bar.mlt")));
    const Run failing = velkExport(
        {"--store", inOrder.path(), "export", "--to", blocked.path(), "--all"});
    QCOMPARE(failing.status, 1);
    QCOMPARE(failing.err,
             "velk-export: Kitchens/Island/Bar → " + blocked.path().toUtf8()
                 + "/Kitchens/Island/Bar.mlt: Is a directory\n");
}

void TestVelkExport::listAsJson()
{
    const Run listed = velkExport({"--store", store.path(), "list", "--json"});
    QCOMPARE(listed.status, 0);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(listed.out, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonArray groups = document.object().value("groups").toArray();
    QCOMPARE(groups.size(), catalogue->topLevelItemCount());
    const QJsonObject bar = groups[0]
                                .toObject()
                                .value("subgroups")
                                .toArray()[1]
                                .toObject()
                                .value("designs")
                                .toArray()[0]
                                .toObject();
    const auto *item = static_cast<VELKItem *>(catalogue->topLevelItem(0)->child(1)->child(0));
    QCOMPARE(bar.value("name").toString(), QStringLiteral("Bar"));
    QCOMPARE(bar.value("recordCount").toInt(), item->getRecordCount());
    QCOMPARE(qint64(bar.value("offset").toDouble()), item->getOffset());
}

void TestVelkExport::listAsJsonKeepsOffsetsExact_data()
{
    QTest::addColumn<qint64>("offset");

    QTest::newRow("2^53 + 1") << qint64(9007199254740993);
    QTest::newRow("the largest") << std::numeric_limits<qint64>::max();
}

// Offsets that a double cannot hold are written as the integers they are.
void TestVelkExport::listAsJsonKeepsOffsetsExact()
{
    QFETCH(qint64, offset);

    StoreWriter writer;
    writer.addIndexRecord("Far", "Away", "Beyond", offset, 1);
    QVERIFY(writer.writeTo(work->path()));
    const Run listed = velkExport({"--store", work->path(), "list", "--json"});
    QCOMPARE(listed.status, 0);
    const QRegularExpression written(QStringLiteral("\"offset\": %1\\b").arg(offset));
    QVERIFY2(QString::fromUtf8(listed.out).contains(written), listed.out.constData());
    const QJsonValue design = QJsonDocument::fromJson(
        listed.out)["groups"][0]["subgroups"][0]["designs"][0]["offset"];
    QCOMPARE(design.toInteger(), offset);
}

void TestVelkExport::listThatCannotBeWrittenFails_data()
{
    QTest::addColumn<QString>("redirection");
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<bool>("eightBytes"); // a store whose listing is 8 bytes long

    for (const QStringList &command : {QStringList{"list"}, QStringList{"list", "--json"}}) {
        const QByteArray name = command.join(' ').toUtf8();
        QTest::newRow(name + " to a full device")
            << QStringLiteral("exec >/dev/full") << command << false;
        QTest::newRow(name + " to a closed standard output")
            << QStringLiteral("exec >&-") << command << false;
    }
    // The descriptor left free by a closed standard output is the lowest, and the next one
    // opened takes it: an event counter's, say, which takes a write of 8 bytes.
    QTest::newRow("8 bytes to a closed standard output")
        << QStringLiteral("exec >&-") << QStringList{"list"} << true;
}

// A listing that does not reach its reader is a failure, told on standard error.
void TestVelkExport::listThatCannotBeWrittenFails()
{
    QFETCH(QString, redirection);
    QFETCH(QStringList, command);
    QFETCH(bool, eightBytes);

    QString storeFolder = store.path();
    if (eightBytes) {
        StoreWriter writer;
        writer.addIndexRecord("", "s", "", 0, 0); // "\n/s\n/s/\n"
        QVERIFY(writer.writeTo(work->path()));
        storeFolder = work->path();
    }
    const Run run = velkExport(QStringList{"--store", storeFolder} + command, redirection);
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.startsWith("velk-export: ") && run.err.contains("standard output"),
             run.err.constData());
}

void TestVelkExport::exitStatus_data()
{
    QTest::addColumn<QStringList>("arguments"); // STORE and TO stand for the fixture's folders
    QTest::addColumn<int>("status");

    QTest::newRow("no command") << QStringList{"--store", "STORE"} << 2;
    QTest::newRow("unknown command") << QStringList{"--store", "STORE", "copy"} << 2;
    QTest::newRow("unknown option") << QStringList{"--store", "STORE", "list", "--fast"} << 2;
    QTest::newRow("export without --to") << QStringList{"--store", "STORE", "export", "--all"} << 2;
    QTest::newRow("export of nothing")
        << QStringList{"--store", "STORE", "export", "--to", "TO"} << 2;
    QTest::newRow("items and --all")
        << QStringList{"--store", "STORE", "export", "--to", "TO", "--all", "Kitchens"} << 2;
    QTest::newRow("a missing store") << QStringList{"--store", "STORE/missing", "list"} << 2;
    QTest::newRow("export from a missing store")
        << QStringList{"--store", "STORE/missing", "export", "--to", "TO", "--all"} << 2;
    QTest::newRow("a --to beneath a file")
        << QStringList{"--store", "STORE", "export", "--to", "STORE/designs.bin/new", "--all"} << 2;
    QTest::newRow("a --to that is a file") << QStringList{"--store", "STORE/designs.idx", "export",
                                                          "--to",    "STORE/designs.bin", "--all"}
                                           << 2;
    QTest::newRow("an unknown item among known ones")
        << QStringList{"--store", "STORE", "export", "--to", "TO", "Kitchens", "Kitchens/Nope"}
        << 2;
    QTest::newRow("a path that is no path")
        << QStringList{"--store", "STORE", "export", "--to", "TO", "Kitchens\\x"} << 2;
    QTest::newRow("the store named by its index")
        << QStringList{"--store", "STORE/designs.idx", "export", "--to", "TO", "Kitchens"} << 0;
    QTest::newRow("help") << QStringList{"--help"} << 0;
    QTest::newRow("version") << QStringList{"--version"} << 0;
}

// Each failing status writes nothing at all.
void TestVelkExport::exitStatus()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);

    // Only a leading placeholder is replaced: a fixture's path may itself hold "TO".
    const auto expand = [](QString &argument, const QString &placeholder, const QString &path) {
        if (argument == placeholder || argument.startsWith(placeholder + QLatin1Char('/')))
            argument.replace(0, placeholder.size(), path);
    };
    for (QString &argument : arguments) {
        expand(argument, QStringLiteral("STORE"), store.path());
        expand(argument, QStringLiteral("TO"), work->path());
    }
    const Run run = velkExport(arguments);
    QCOMPARE(run.status, status);
    if (status != 0) {
        QVERIFY(run.err.startsWith("velk-export: "));
        QCOMPARE(treeOf(work->path()), QStringList());
    }
}

// A design that cannot be written fails alone, with its reason; the rest is written.
void TestVelkExport::failingDesignFailsAlone()
{
    QVERIFY(QDir(work->path()).mkpath(QStringLiteral("Island/Bar.mlt")));
    const Run run = velkExport({"--store", store.path(), "export", "--to", work->path(),
                                "Kitchens/Island", "Kitchens/Galley/Pantry"});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err,
             "velk-export: Kitchens/Island/Bar → " + work->path().toUtf8()
                 + "/Island/Bar.mlt: Is a directory\n");
    const QStringList tree = treeOf(work->path());
    QCOMPARE(tree.size(), 3); // Island/, Island/Bar.mlt/, Pantry.mlt
    QVERIFY(tree.last().startsWith(QStringLiteral("Pantry.mlt = ")));
}

// A store of 20,000 designs of one and the same 100 records, in 40 subgroups.
void TestVelkExport::writeLargeStore(const QString &folder, QByteArray &mlt)
{
    StoreWriter writer;
    const QList<ComponentRecord> records = seededRecords(3, 100);
    for (int i = 0; i < LargeDesigns; ++i)
        writer.addDesign("Big", "Sub" + QByteArray::number(i / 500), "D" + QByteArray::number(i),
                         records);
    QVERIFY(writer.writeTo(folder));
    QTemporaryDir one;
    QCOMPARE(velkExport({"--store", folder, "export", "--to", one.path(), "Big/Sub0/D0"}).status,
             0);
    QFile file(one.filePath(QStringLiteral("D0.mlt")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    mlt = file.readAll();
}

// Starts velk-export --all of the store in folder into the work folder and returns once its
// first file is there, with the process stopped (SIGSTOP), so that what the test does next
// happens in the middle of the export however busy the machine is; the test continues it.
void TestVelkExport::startLargeExport(QProcess &process, const QString &folder)
{
    process.start(QStringLiteral(VELK_EXPORT),
                  {"--store", folder, "export", "--to", work->path(), "--all"});
    QVERIFY(process.waitForStarted());
    const auto someFileWritten = [&] {
        return QDirIterator(work->path(), {QStringLiteral("*.mlt")}, QDir::Files,
                            QDirIterator::Subdirectories)
            .hasNext();
    };
    QDeadlineTimer deadline(30000);
    while (!someFileWritten() && !deadline.hasExpired())
        QThread::usleep(200);
    ::kill(pid_t(process.processId()), SIGSTOP);
}

// The number of files in the work folder, each complete with the bytes mlt; no other file.
int TestVelkExport::completeFiles(const QByteArray &mlt)
{
    int files = 0;
    for (const QString &line : FolderTree::linesOf(work->path())) {
        if (line.endsWith(QLatin1Char('/')))
            continue;
        if (!line.contains(QStringLiteral(".mlt = "))
            || !line.endsWith(QString::fromLatin1(mlt.toHex(' ')))) {
            qWarning("not a complete .mlt file: %s", qPrintable(line.left(80)));
            return -1;
        }
        ++files;
    }
    return files;
}

void TestVelkExport::interruptLeavesCompleteFiles_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("status");
    QTest::newRow("SIGINT") << SIGINT << 130;
    QTest::newRow("SIGTERM") << SIGTERM << 143;
}

// Interrupted in the middle of a large export, velk-export stops: every file that is there is
// complete, no part file is left, and the status says which signal stopped it.
void TestVelkExport::interruptLeavesCompleteFiles()
{
    QFETCH(int, signal);
    QFETCH(int, status);

    QTemporaryDir large;
    QByteArray mlt;
    writeLargeStore(large.path(), mlt);
    QProcess process;
    startLargeExport(process, large.path());
    ::kill(pid_t(process.processId()), signal);
    ::kill(pid_t(process.processId()), SIGCONT);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), status);
    QVERIFY(process.readAllStandardError().contains("interrupted"));
    const int files = completeFiles(mlt);
    QVERIFY(files > 0);
    QVERIFY(files < LargeDesigns);
}

// A store whose application saves it again while velk-export exports it: the export fails with
// status 1 and says so, and writes no file from records read after the change.
void TestVelkExport::storeChangedDuringExport()
{
    QTemporaryDir large;
    QByteArray mlt;
    writeLargeStore(large.path(), mlt);
    QProcess process;
    startLargeExport(process, large.path());
    {
        // Saved in place: every record moves on by one, so any design read now reads another's.
        QFile data(large.filePath(QStringLiteral("designs.bin")));
        QVERIFY(data.open(QIODevice::ReadWrite));
        const QByteArray bytes = data.readAll();
        QVERIFY(data.seek(0));
        QVERIFY(data.write(bytes.mid(24) + bytes.left(24)) == bytes.size());
    }
    ::kill(pid_t(process.processId()), SIGCONT);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(process.readAllStandardError().contains("changed while it was exported"));
    const int files = completeFiles(mlt);
    QVERIFY(files > 0);
    QVERIFY(files < LargeDesigns);
}

// Where the system gives the process no thread (a user at the limit of processes), the export
// is done on the main thread alone: whole, and then velk-export ends. The limit is put on an
// unprivileged user, since root's is not enforced.
void TestVelkExport::exportWithNoThreadToBeHad()
{
    if (::geteuid() != 0)
        QSKIP("needs root, to run velk-export as another user at a process limit");
#ifdef __SANITIZE_THREAD__
    QSKIP("the thread sanitizer needs a thread of its own");
#endif
    QTemporaryDir large;
    QByteArray mlt;
    writeLargeStore(large.path(), mlt);
    const QFile::Permissions readable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
        | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    QVERIFY(QFile::setPermissions(large.path(), readable));
    QVERIFY(QFile::setPermissions(work->path(), readable | QFile::WriteGroup | QFile::WriteOther));

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The leak checker stops the process's threads with one more of its own.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("setpriv"),
                  {"--reuid=65534", "--regid=65534", "--clear-groups", "prlimit", "--nproc=1", "--",
                   QStringLiteral(VELK_EXPORT), "--store", large.path(), "export", "--to",
                   work->path(), "--all", "--quiet"});
    QVERIFY(process.waitForFinished(120000));
    const QByteArray errors = process.readAllStandardError();
    QVERIFY2(errors.contains("Thread creation error"), errors.left(400).constData());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(completeFiles(mlt), LargeDesigns);
}

QTEST_MAIN(TestVelkExport)
#include "tst_velkexport.moc"
