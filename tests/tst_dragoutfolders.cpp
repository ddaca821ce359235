// The folders of dragged-out files, against a base folder that holds what the tool did not
// make: symbolic links among the leftovers of dead processes, and a base folder that is a
// link, open to others or another user's. The user's folders that the links lead to stay
// untouched, and the tool makes its folders in a fresh private folder instead.

#include "dragoutfolders.h"
#include "foldertree.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The name of a dead process's folder, as the tool names its own.
const QString DeadProcess = QStringLiteral("123-0badf00d");

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A folder of the user's with files and a subfolder in it.
bool makeUserFolder(const QString &path)
{
    return QDir().mkpath(path + QStringLiteral("/letters"))
        && writeFile(path + QStringLiteral("/thesis.txt"), "chapter one")
        && writeFile(path + QStringLiteral("/letters/mum.txt"), "dear mum");
}

// A lock left by a process that has gone: taken in a child that ends without releasing it.
bool makeStaleLock(const QString &path)
{
    const pid_t child = ::fork();
    if (child == 0) {
        QLockFile lock(path);
        ::_exit(lock.tryLock(0) ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)
        && WEXITSTATUS(status) == 0 && QFileInfo::exists(path);
}

bool isLink(const QString &path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

// A folder that only this user may enter, not a link.
bool isPrivateFolder(const QString &path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode)
        && status.st_uid == ::geteuid() && (status.st_mode & 07777) == 0700;
}

} // namespace

class TestDragOutFolders : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void leftoversGoWithoutFollowingLinks_data();
    void leftoversGoWithoutFollowingLinks();
    void refusedBaseFolderIsReplaced_data();
    void refusedBaseFolderIsReplaced();
    void replacementLeftByADeadProcessGoes();

private:
    std::unique_ptr<QTemporaryDir> root;
    QString base; // the base folder, inside root
    QString user; // a folder of the user's, inside root
};

void TestDragOutFolders::init()
{
    root = std::make_unique<QTemporaryDir>();
    QVERIFY(root->isValid());
    base = root->filePath(QStringLiteral("drag-out"));
    user = root->filePath(QStringLiteral("documents"));
    QVERIFY(makeUserFolder(user));
}

enum class Lock { None, Stale, LinkToUsersFile };

void TestDragOutFolders::leftoversGoWithoutFollowingLinks_data()
{
    QTest::addColumn<QString>("entry"); // a link to the user's folder, in the base folder
    QTest::addColumn<Lock>("lock");     // beside it
    QTest::addColumn<bool>("stays");

    QTest::newRow("a link without a lock") << DeadProcess << Lock::None << false;
    QTest::newRow("a link beside a stale lock") << DeadProcess << Lock::Stale << false;
    QTest::newRow("a lock that is a link") << DeadProcess << Lock::LinkToUsersFile << true;
    QTest::newRow("a link of a name the tool never makes")
        << QStringLiteral("documents") << Lock::None << true;
}

void TestDragOutFolders::leftoversGoWithoutFollowingLinks()
{
    QFETCH(QString, entry);
    QFETCH(Lock, lock);
    QFETCH(bool, stays);

    QVERIFY(QDir().mkdir(base));
    QVERIFY(QFile::setPermissions(base, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString link = base + QLatin1Char('/') + entry;
    const QString lockPath = link + QStringLiteral(".lock");
    QVERIFY(QFile::link(user, link));
    if (lock == Lock::Stale)
        QVERIFY(makeStaleLock(lockPath));
    if (lock == Lock::LinkToUsersFile)
        QVERIFY(QFile::link(user + QStringLiteral("/thesis.txt"), lockPath));
    const QStringList before = treeOf(user);

    {
        DragOutFolders folders(base);
        QCOMPARE(treeOf(user), before);
        QCOMPARE(isLink(link), stays);
        QVERIFY(!folders.newFolder().isEmpty());
    }
    QCOMPARE(treeOf(user), before);
    QCOMPARE(isLink(link), stays);
}

void TestDragOutFolders::refusedBaseFolderIsReplaced_data()
{
    QTest::addColumn<QString>("refusal");

    QTest::newRow("a link") << QStringLiteral("link");
    QTest::newRow("open to others") << QStringLiteral("mode");
    QTest::newRow("another user's") << QStringLiteral("owner");
}

// A base folder that is not a private folder of the user's is neither cleaned nor used: what
// looks like a dead process's folder in it stays, and the folders are made in a fresh private
// folder beside it, removed with them.
void TestDragOutFolders::refusedBaseFolderIsReplaced()
{
    QFETCH(QString, refusal);

    QString contents = user; // what the base folder holds, as the user sees it
    if (refusal == QLatin1String("link")) {
        QVERIFY(QFile::link(user, base));
    } else {
        contents = base;
        QVERIFY(QDir().mkdir(base));
        if (refusal == QLatin1String("owner")) {
            if (::geteuid() != 0)
                QSKIP("only root can give a folder to another user");
            QCOMPARE(::chown(QFile::encodeName(base).constData(), 65534, 65534), 0);
            QCOMPARE(::chmod(QFile::encodeName(base).constData(), 0700), 0);
        } else {
            QCOMPARE(::chmod(QFile::encodeName(base).constData(), 0755), 0);
        }
    }
    QVERIFY(makeUserFolder(contents + QLatin1Char('/') + DeadProcess));
    const QStringList before = treeOf(contents);

    QString replacement;
    {
        DragOutFolders folders(base);
        QCOMPARE(treeOf(contents), before);
        const QString folder = folders.newFolder();
        QVERIFY(!folder.isEmpty());
        QCOMPARE(treeOf(contents), before);
        replacement = folders.basePath();
        QVERIFY(replacement.startsWith(base + QLatin1Char('-')));
        QCOMPARE(replacement.size(), base.size() + 7);
        QVERIFY(isPrivateFolder(replacement));
        QVERIFY(folder.startsWith(replacement + QLatin1Char('/')));
        QVERIFY(QFileInfo(folder).isDir());
    }
    QVERIFY(!QFileInfo::exists(replacement));
    QCOMPARE(treeOf(contents), before);
}

// A process killed while it used a replacement folder leaves it; the next start removes what
// the process made there, and the folder with it. A link beside it that looks like a
// replacement is not followed.
void TestDragOutFolders::replacementLeftByADeadProcessGoes()
{
    const QString left = base + QStringLiteral("-Ab12Cd");
    QVERIFY(QDir().mkdir(left));
    QCOMPARE(::chmod(QFile::encodeName(left).constData(), 0700), 0);
    QVERIFY(makeUserFolder(left + QLatin1Char('/') + DeadProcess));
    QVERIFY(makeStaleLock(left + QLatin1Char('/') + DeadProcess + QStringLiteral(".lock")));
    const QString lookalike = base + QStringLiteral("-abcdef");
    QVERIFY(QFile::link(user, lookalike));
    const QStringList before = treeOf(user);

    const DragOutFolders next(base);
    QVERIFY(!QFileInfo::exists(left));
    QVERIFY(isLink(lookalike));
    QCOMPARE(treeOf(user), before);
}

QTEST_GUILESS_MAIN(TestDragOutFolders)
#include "tst_dragoutfolders.moc"
