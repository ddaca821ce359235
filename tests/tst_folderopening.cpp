// FolderOpening on a real file system: a folder beneath a handle opens through no symbolic
// link and never out of the folder, in one call and name by name (where the kernel refuses
// openat2) alike.

#include "folderopening.h"
#include "systemcallfilter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Makes openat2() fail with ENOSYS for this process from now on, as a kernel before 5.6 does.
bool refuseOpenat2()
{
#ifdef __NR_openat2
    return systemcallfilter::refuse(__NR_openat2, ENOSYS);
#else
    return true; // built without openat2: every open goes name by name
#endif
}

// Opens path beneath folder in a child process, which refuses itself openat2 when told. Returns
// 0 when the child opened the folder expected, else the error it got (-1: something else).
int openInChild(const QString &folder, const QByteArray &path, const QString &expected,
                bool nameByName)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (nameByName && !refuseOpenat2())
            ::_exit(255);
        const int base = ::open(QFile::encodeName(folder).constData(),
                                O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int error = 0;
        const FileDescriptor opened = FolderOpening::beneath(base, path, error);
        struct stat got, wanted;
        if (!opened)
            ::_exit(error > 0 && error < 255 ? error : 255);
        const bool same = ::fstat(opened.get(), &got) == 0
            && ::stat(QFile::encodeName(expected).constData(), &wanted) == 0
            && got.st_ino == wanted.st_ino && got.st_dev == wanted.st_dev;
        ::_exit(same ? 0 : 255);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status) == 255 ? -1 : WEXITSTATUS(status);
}

} // namespace

class TestFolderOpening : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void opensBeneath_data();
    void opensBeneath();

private:
    QTemporaryDir work;
    QString drop;
};

// drop/a/b/c, a file drop/a/file, and links: drop/a/b/link to c, drop/a/up to drop/a, and
// drop/a/out to a folder beside the drop folder.
void TestFolderOpening::initTestCase()
{
    QVERIFY(work.isValid());
    drop = work.filePath(QStringLiteral("drop"));
    QVERIFY(QDir().mkpath(drop + QStringLiteral("/a/b/c")));
    QVERIFY(QDir().mkpath(work.filePath(QStringLiteral("outside"))));
    QFile file(drop + QStringLiteral("/a/file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(QFile::link(QStringLiteral("c"), drop + QStringLiteral("/a/b/link")));
    QVERIFY(QFile::link(drop + QStringLiteral("/a"), drop + QStringLiteral("/a/up")));
    QVERIFY(QFile::link(work.filePath(QStringLiteral("outside")), drop + QStringLiteral("/a/out")));
}

void TestFolderOpening::opensBeneath_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("nameByName");
    const struct
    {
        const char *name;
        QByteArray path;
        int error;
    } cases[] = {
        {"one level", "a", 0},
        {"three levels", "a/b/c", 0},
        {"a link at the end", "a/b/link", ELOOP},
        {"a link on the way", "a/up/b", ELOOP},
        {"a link out of the folder", "a/out", ELOOP},
        {"nothing there", "a/none", ENOENT},
        {"a file", "a/file", ENOTDIR},
    };
    for (const auto &row : cases) {
        QTest::addRow("%s, in one call", row.name) << row.path << row.error << false;
        QTest::addRow("%s, name by name", row.name) << row.path << row.error << true;
    }
}

void TestFolderOpening::opensBeneath()
{
    QFETCH(QByteArray, path);
    QFETCH(int, error);
    QFETCH(bool, nameByName);
    if (nameByName && !systemcallfilter::isAvailable())
        QSKIP("no system call filter for this architecture");
    QCOMPARE(openInChild(drop, path, drop + QLatin1Char('/') + QFile::decodeName(path), nameByName),
             error);
}

QTEST_GUILESS_MAIN(TestFolderOpening)
#include "tst_folderopening.moc"
