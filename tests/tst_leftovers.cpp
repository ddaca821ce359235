// What a killed export left in the folders of a drop: the next drop removes it, and nothing of a
// live export's, nor anything of the user's of a similar name. On this disk and on a memory
// card's exFAT, which has no unnamed files; there, with real exports killed mid-way too.

#include "cardimage.h"
#include "exportfixture.h"
#include "exportjob.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace exportfixture;

namespace {

// A live export's locks: a process of its own holds each path locked (flock) until this goes.
class LockHolder
{
public:
    bool hold(const QStringList &paths)
    {
        int ready[2], stop[2];
        if (::pipe(ready) != 0 || ::pipe(stop) != 0)
            return false;
        child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            ::close(stop[1]);
            for (const QString &path : paths) {
                const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW);
                if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0)
                    ::_exit(1);
            }
            char byte = 1;
            if (::write(ready[1], &byte, 1) != 1)
                ::_exit(1);
            ::read(stop[0], &byte, 1); // until the test lets go
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(stop[0]);
        stopWriter = stop[1];
        char byte = 0;
        const bool held = child > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        return held;
    }

    ~LockHolder()
    {
        if (stopWriter >= 0)
            ::close(stopWriter);
        if (child > 0)
            ::waitpid(child, nullptr, 0);
    }

private:
    pid_t child = -1;
    int stopWriter = -1;
};

bool makeFolder(const QString &path)
{
    return QDir().mkpath(path);
}

bool makeFile(const QString &path, const QByteArray &bytes = QByteArray())
{
    return writeFile(path, bytes);
}

QStringList toolEntriesBelow(const QString &root)
{
    QStringList found;
    QDirIterator entries(root, {QStringLiteral(".velk-*")},
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext())
        found.append(entries.next());
    return found;
}

} // namespace

class TestLeftovers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void removesWhatAKilledExportLeft_data();
    void removesWhatAKilledExportLeft();
    void killedExportsLeaveNothingOnACard();
    void concurrentExportsOnACardKeepEachOthersFiles();

private:
    // Writes a store of designs large enough to take a while on a card, and the .mlt bytes of
    // each, in the tree an export of them all writes.
    void writeLargeStore(const QString &folder, QStringList &tree);
    QStringList exportAll(const QString &store) const;
    // Mounts an exFAT card image on the drop folder; why it could not be, or empty.
    QString mountCardOnDropFolder(CardImage &card) const;
    // Returns once process has something of its own below the drop folder, or has ended.
    void waitForToolEntries(const QProcess &process) const;

    QString dropFolder() const { return work->filePath(QStringLiteral("drop")); }

    std::unique_ptr<QTemporaryDir> work;
};

void TestLeftovers::init()
{
    work = std::make_unique<QTemporaryDir>();
    QVERIFY(work->isValid());
    QVERIFY(QDir().mkdir(dropFolder()));
}

void TestLeftovers::cleanup()
{
    work.reset();
}

void TestLeftovers::removesWhatAKilledExportLeft_data()
{
    QTest::addColumn<bool>("onCard");
    QTest::newRow("this disk") << false;
    QTest::newRow("exFAT card") << true;
}

// A drop into a folder that holds the part files, names folders and lock files of exports that
// were killed, in it and in the folders the drop writes into, removes them. It leaves those that
// a live export holds locked, a names folder whose drop holds its lock file above it, and every
// entry that is not exactly the tool's: another name, another kind, a link, what is not empty.
void TestLeftovers::removesWhatAKilledExportLeft()
{
    QFETCH(bool, onCard);
    CardImage card;
    if (onCard) {
        const QString problem = mountCardOnDropFolder(card);
        if (!problem.isEmpty())
            QSKIP(qPrintable(problem));
    }
    const QString top = dropFolder() + QLatin1Char('/');
    const QString sub = top + QStringLiteral("Group/Sub/");
    QVERIFY(makeFolder(sub));

    const QStringList dead{
        QStringLiteral(".velk-dead1.part"),
        QStringLiteral(".velk-dead2.lock"),
        QStringLiteral("Group/Sub/.velk-3w5e11264sgsf.part"),
        QStringLiteral("Group/Sub/.velk-deaddrop.names/"),
        QStringLiteral("Group/Sub/.velk-deaddrop.names/Gear.mlt"),
        QStringLiteral("Group/Sub/.velk-deaddrop.names/Shelf/"),
    };
    for (const QString &entry : dead) {
        QVERIFY(entry.endsWith(QLatin1Char('/'))
                    ? makeFolder(top + entry)
                    : makeFile(top + entry,
                               entry.endsWith(QStringLiteral(".part")) ? "half a design"
                                                                       : QByteArray()));
    }
    QStringList kept{
        // A live export's.
        QStringLiteral(".velk-live1.part = ") + sha1("being written"),
        QStringLiteral(".velk-livedrop.lock = ") + sha1(QByteArray()),
        QStringLiteral("Group/Sub/.velk-livedrop.names/"),
        QStringLiteral("Group/Sub/.velk-livedrop.names/Gear.mlt = ") + sha1(QByteArray()),
        QStringLiteral("Group/.velk-held.names/"),
        QStringLiteral("Group/.velk-held.names/Gear.mlt = ") + sha1(QByteArray()),
        // Not the tool's.
        QStringLiteral(".velk-abc.part.bak = ") + sha1("mine"),
        QStringLiteral("velk-abc.part = ") + sha1("mine"),
        QStringLiteral(".velk-.part = ") + sha1("mine"),
        QStringLiteral(".velk-0123456789abcd.part = ") + sha1("mine"),
        QStringLiteral(".velk-a_b.part = ") + sha1("mine"),
        QStringLiteral(".velk-file.names = ") + sha1("mine"),
        QStringLiteral(".velk-dir.part/"),
        QStringLiteral("Group/.velk-full.names/"),
        QStringLiteral("Group/.velk-full.names/Keep/"),
        QStringLiteral("Group/.velk-full.names/Keep/note.txt = ") + sha1("mine"),
        QStringLiteral("Group/.velk-full.names/note.txt = ") + sha1("mine"),
    };
    if (!onCard) // exFAT folds case, and has no links
        kept << QStringLiteral(".velk-ABC.part = ") + sha1("mine")
             << QStringLiteral(".velk-link.part -> ") + work->path();
    for (const QString &line : kept) {
        const QString path = top + line.section(QStringLiteral(" "), 0, 0);
        if (line.contains(QStringLiteral(" -> ")))
            QCOMPARE(::symlink(QFile::encodeName(work->path()).constData(),
                               QFile::encodeName(path).constData()),
                     0);
        else if (line.endsWith(QLatin1Char('/')))
            QVERIFY(makeFolder(path));
    }
    QVERIFY(makeFile(top + QStringLiteral(".velk-live1.part"), "being written"));
    QVERIFY(makeFile(top + QStringLiteral(".velk-livedrop.lock")));
    for (const QString &line : kept) {
        const QString path = top + line.section(QStringLiteral(" "), 0, 0);
        if (line.endsWith(sha1("mine")))
            QVERIFY(makeFile(path, "mine"));
        else if (line.endsWith(QStringLiteral("Gear.mlt = ") + sha1(QByteArray())))
            QVERIFY(makeFile(path));
    }
    LockHolder liveExport;
    QVERIFY(liveExport.hold({top + QStringLiteral(".velk-live1.part"),
                             top + QStringLiteral(".velk-livedrop.lock"),
                             top + QStringLiteral("Group/.velk-held.names")}));

    DragPayload payload;
    payload.writeDesign(QStringLiteral("Top"), 0, -1);
    payload.writeFolder(QStringLiteral("Group"));
    payload.writeFolder(QStringLiteral("Sub"));
    payload.writeDesign(QStringLiteral("Gear"), 0, -1);
    ExportJob job(work->filePath(QStringLiteral("no store")), dropFolder(), payloadBytes(payload));
    QVERIFY(job.run());

    const QByteArray empty(4, '\0');
    kept << QStringLiteral("Group/") << QStringLiteral("Group/Sub/")
         << QStringLiteral("Group/Sub/Gear.mlt = ") + sha1(empty)
         << QStringLiteral("Top.mlt = ") + sha1(empty);
    kept.sort();
    QCOMPARE(linkAwareTreeOf(dropFolder()), kept);
}

// Exports to a card killed (SIGKILL) while they plan or write leave part files or names folders;
// the next export of the same designs removes them all, and writes every file whole.
void TestLeftovers::killedExportsLeaveNothingOnACard()
{
    CardImage card;
    const QString problem = mountCardOnDropFolder(card);
    if (!problem.isEmpty())
        QSKIP(qPrintable(problem));
    QTemporaryDir storeFolder;
    QStringList tree;
    writeLargeStore(storeFolder.path(), tree);
    const QStringList arguments = exportAll(storeFolder.path());

    int kills = 0;
    for (int attempt = 0; attempt < 20 && kills < 4; ++attempt) {
        QProcess process;
        process.start(QStringLiteral(VELK_EXPORT), arguments);
        QVERIFY(process.waitForStarted());
        const pid_t pid = pid_t(process.processId());
        // Stopped as soon as it has something of its own on the card, and killed while it is
        // stopped, so that what it had is left.
        waitForToolEntries(process);
        ::kill(pid, SIGSTOP);
        const bool caught = !toolEntriesBelow(dropFolder()).isEmpty();
        ::kill(pid, SIGKILL);
        QVERIFY(process.waitForFinished(30000));
        kills += caught && process.exitStatus() == QProcess::CrashExit;
    }
    QVERIFY2(kills > 0, "no export was caught with anything of its own on the card");
    QVERIFY(!toolEntriesBelow(dropFolder()).isEmpty());

    QProcess finalExport;
    finalExport.start(QStringLiteral(VELK_EXPORT), arguments);
    QVERIFY(finalExport.waitForFinished(60000));
    QCOMPARE(finalExport.exitStatus(), QProcess::NormalExit);
    QCOMPARE(finalExport.exitCode(), 0);
    QCOMPARE(toolEntriesBelow(dropFolder()), QStringList());
    QCOMPARE(linkAwareTreeOf(dropFolder()), tree);
}

// Two exports of the same designs to one card at once, the second begun while the first writes:
// neither removes a part file or names folder of the other's, both succeed, and every file is
// whole.
void TestLeftovers::concurrentExportsOnACardKeepEachOthersFiles()
{
    CardImage card;
    const QString problem = mountCardOnDropFolder(card);
    if (!problem.isEmpty())
        QSKIP(qPrintable(problem));
    QTemporaryDir storeFolder;
    QStringList tree;
    writeLargeStore(storeFolder.path(), tree);
    for (int round = 0; round < 3; ++round) {
        QProcess first, second;
        first.start(QStringLiteral(VELK_EXPORT), exportAll(storeFolder.path()));
        QVERIFY(first.waitForStarted());
        waitForToolEntries(first);
        second.start(QStringLiteral(VELK_EXPORT), exportAll(storeFolder.path()));
        for (QProcess *process : {&first, &second}) {
            QVERIFY(process->waitForFinished(60000));
            QCOMPARE(process->exitStatus(), QProcess::NormalExit);
            QVERIFY2(process->exitCode() == 0, process->readAllStandardError().constData());
        }
        QCOMPARE(toolEntriesBelow(dropFolder()), QStringList());
        QCOMPARE(linkAwareTreeOf(dropFolder()), tree);
    }
}

void TestLeftovers::writeLargeStore(const QString &folder, QStringList &tree)
{
    constexpr int Designs = 24;
    constexpr int Distinct = 40000;
    StoreWriter writer;
    for (int i = 0; i < Designs; ++i) {
        const QList<ComponentRecord> records = cyclingRecords(i + 1, Distinct, Distinct);
        writer.addDesign("Group" + QByteArray::number(i % 2), "Sub" + QByteArray::number(i % 6),
                         "Design " + QByteArray::number(i), records);
        tree << QStringLiteral("Group%1/").arg(i % 2)
             << QStringLiteral("Group%1/Sub%2/").arg(i % 2).arg(i % 6)
             << QStringLiteral("Group%1/Sub%2/Design %3.mlt = %4")
                    .arg(i % 2)
                    .arg(i % 6)
                    .arg(i)
                    .arg(sha1(mltOf(records, Distinct)));
    }
    QVERIFY(writer.writeTo(folder));
    tree.removeDuplicates();
    tree.sort();
}

QStringList TestLeftovers::exportAll(const QString &store) const
{
    return {QStringLiteral("--store"), store,        QStringLiteral("export"),
            QStringLiteral("--to"),    dropFolder(), QStringLiteral("--all")};
}

QString TestLeftovers::mountCardOnDropFolder(CardImage &card) const
{
    return card.mount(work->filePath(QStringLiteral("card.img")), dropFolder(),
                      CardImage::Format::Exfat, 64);
}

void TestLeftovers::waitForToolEntries(const QProcess &process) const
{
    while (process.state() == QProcess::Running && toolEntriesBelow(dropFolder()).isEmpty())
        QThread::usleep(100);
}

QTEST_GUILESS_MAIN(TestLeftovers)
#include "tst_leftovers.moc"
