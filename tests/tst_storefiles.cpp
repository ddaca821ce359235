// Store files that are no files: a named pipe, a device (a link to /dev/zero) or a folder
// where designs.idx or designs.bin should be. None may hang the tool or have it read without
// end: velk-export ends with status 2 and writes nothing, the window shows an empty catalogue
// and why, also when such a file is renamed over the index of a store it shows.
//
// A fault here hangs whatever reads the file, so each case runs in a process of its own, the
// command-line exporter or this test started again as a window, and a process that has not
// ended in a few seconds is killed and fails its case.

#include "designstore.h"
#include "mainwindow.h"
#include "storeargument.h"
#include "storewriter.h"
#include "velkview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include <sys/stat.h>

namespace {

// A case's process runs for at most this long; every case that works ends well within it.
constexpr int ProcessTimeoutMs = 15000;
// The watcher looks again for a few seconds while the index cannot be read whole.
constexpr int FollowTimeoutMs = 10000;

const char ChildEnvironment[] = "VELK_STOREFILES_WINDOW";

enum class Kind { Pipe, Device, Folder };

// Puts a file of kind at path, in place of whatever is there.
bool makeNonFile(const QString &path, Kind kind)
{
    QFile::remove(path);
    const QByteArray encoded = QFile::encodeName(path);
    switch (kind) {
    case Kind::Pipe:
        return ::mkfifo(encoded.constData(), 0600) == 0;
    case Kind::Device:
        return QFile::link(QStringLiteral("/dev/zero"), path);
    case Kind::Folder:
        return QDir().mkdir(path);
    }
    return false;
}

} // namespace

Q_DECLARE_METATYPE(Kind)

namespace {

// The window on the store named by arguments, as the program starts it. With "follow", the
// index is then replaced by the named pipe designs.idx.new beside it, renamed over it, and the
// window runs until its catalogue is empty. Prints the catalogue's top-level item count, its
// problem, and what the program says on standard error of the store named.
int runWindow(const QString &mode, const QStringList &arguments)
{
    const StoreArgument store(arguments);
    const QString folder = store.folder();
    MainWindow window(folder);
    window.show();
    const auto *catalogue = window.findChild<VELKView *>();
    if (mode == QLatin1String("follow")) {
        const QString index = DesignStore(folder).indexPath();
        if (catalogue->topLevelItemCount() == 0
            || std::rename(QFile::encodeName(index + QStringLiteral(".new")).constData(),
                           QFile::encodeName(index).constData())
                != 0) {
            return 3;
        }
        (void)QTest::qWaitFor([&] { return catalogue->topLevelItemCount() == 0; }, FollowTimeoutMs);
    }
    std::printf("%d\n%s\n%s\n", catalogue->topLevelItemCount(),
                catalogue->problem().toLocal8Bit().constData(),
                store.problem().toLocal8Bit().constData());
    return 0;
}

} // namespace

class TestStoreFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void velkExport_data();
    void velkExport();
    void windowLoad_data();
    void windowLoad();
    void windowFollowsIntoAPipe();

private:
    // Runs program with arguments; false, with the process killed, when it has not ended in
    // time.
    bool run(QProcess &process, const QString &program, const QStringList &arguments);
    struct Command
    {
        const char *name; // as the row names it
        bool indexAlone;  // reads designs.idx and not designs.bin
    };
    void addTable(const QList<Command> &commands);

    QTemporaryDir work;
    QString store; // a store of one design, its files replaced as a case needs
    QString destination;
};

void TestStoreFiles::initTestCase()
{
    QVERIFY(work.isValid());
}

void TestStoreFiles::init()
{
    static int cases = 0;
    const QString folder = work.filePath(QString::number(++cases));
    store = folder + QStringLiteral("/store");
    destination = folder + QStringLiteral("/to");
    StoreWriter writer;
    writer.addDesign("Kitchens", "Galley", "Compact", {{0, 1, 2, 3, 4, 5, 0}});
    QVERIFY(writer.writeTo(store));
    QVERIFY(QDir().mkpath(destination));
}

bool TestStoreFiles::run(QProcess &process, const QString &program, const QStringList &arguments)
{
    process.start(program, arguments);
    if (process.waitForFinished(ProcessTimeoutMs))
        return process.exitStatus() == QProcess::NormalExit;
    process.kill();
    process.waitForFinished();
    return false;
}

// Each kind as each file, for each command: a command that reads the index alone has no rows
// for designs.bin.
void TestStoreFiles::addTable(const QList<Command> &commands)
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("command");

    const std::pair<const char *, Kind> kinds[] = {{"named pipe", Kind::Pipe},
                                                   {"/dev/zero", Kind::Device},
                                                   {"folder", Kind::Folder}};
    for (const char *file : {"designs.idx", "designs.bin"}) {
        for (const auto &[kindName, kind] : kinds) {
            for (const Command &command : commands) {
                if (command.indexAlone && QLatin1String(file) == QLatin1String("designs.bin"))
                    continue;
                QTest::addRow("%s%s as %s", command.name, kindName, file)
                    << QString::fromLatin1(file) << kind
                    << QString::fromLatin1(command.name).trimmed();
            }
        }
    }
}

void TestStoreFiles::velkExport_data()
{
    addTable({{"list ", true}, {"export ", false}});
}

// Status 2, the file named on standard error, nothing written.
void TestStoreFiles::velkExport()
{
    QFETCH(QString, file);
    QFETCH(Kind, kind);
    QFETCH(QString, command);

    QVERIFY(makeNonFile(store + QLatin1Char('/') + file, kind));
    QStringList arguments{QStringLiteral("--store"), store, command};
    if (command == QLatin1String("export"))
        arguments << QStringLiteral("--to") << destination << QStringLiteral("--all");
    QProcess process;
    QVERIFY2(run(process, QStringLiteral(VELK_EXPORT), arguments), "velk-export did not end");
    QCOMPARE(process.exitCode(), 2);
    QVERIFY2(process.readAllStandardError().contains(file.toLatin1()), qPrintable(file));
    QCOMPARE(QDir(destination).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             QStringList());
}

void TestStoreFiles::windowLoad_data()
{
    addTable({{"", false}});
}

// An empty catalogue whose problem names the file; an index that is no file is named on
// standard error too.
void TestStoreFiles::windowLoad()
{
    QFETCH(QString, file);
    QFETCH(Kind, kind);

    QVERIFY(makeNonFile(store + QLatin1Char('/') + file, kind));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ChildEnvironment), QStringLiteral("load"));
    process.setProcessEnvironment(environment);
    QVERIFY2(run(process, QCoreApplication::applicationFilePath(), {store}),
             "the window did not start");
    QCOMPARE(process.exitCode(), 0);
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    QVERIFY(lines.size() >= 3);
    QCOMPARE(lines[0], QByteArray("0"));
    QVERIFY2(lines[1].contains(file.toLatin1()), lines[1].constData());
    QCOMPARE(lines[2].contains("designs.idx"), file == QLatin1String("designs.idx"));
}

// A named pipe renamed over the index of the store shown empties the catalogue, with its
// reason, and the window goes on.
void TestStoreFiles::windowFollowsIntoAPipe()
{
    QVERIFY(makeNonFile(DesignStore(store).indexPath() + QStringLiteral(".new"), Kind::Pipe));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ChildEnvironment), QStringLiteral("follow"));
    process.setProcessEnvironment(environment);
    QVERIFY2(run(process, QCoreApplication::applicationFilePath(), {store}), "the window hung");
    QCOMPARE(process.exitCode(), 0);
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    QVERIFY(lines.size() >= 2);
    QCOMPARE(lines[0], QByteArray("0"));
    QVERIFY2(lines[1].contains("designs.idx"), lines[1].constData());
}

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    if (const QString mode = qEnvironmentVariable(ChildEnvironment); !mode.isEmpty())
        return runWindow(mode, application.arguments());
    TestStoreFiles test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_storefiles.moc"
