// FileReplacer on a real file system: what a replaced file passes on to the new one, and files
// named where the kernel gives an unnamed file no name by its descriptor and /proc is not there.

#include "filereplacer.h"
#include "systemcallfilter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray designBytes(int i)
{
    return QByteArray(4, '\0') + QByteArray(12 * (i + 1), char('a' + i % 26));
}

QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                      | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Makes linkat() with AT_EMPTY_PATH fail with ENOENT for this process from now on, as a kernel
// before 6.10 does for a caller without CAP_DAC_READ_SEARCH.
bool refuseLinkByDescriptor()
{
    return systemcallfilter::refuse(__NR_linkat, ENOENT, 4, AT_EMPTY_PATH);
}

} // namespace

class TestFileReplacer : public QObject
{
    Q_OBJECT

private slots:
    void keepsOnlyPermissionBits_data();
    void keepsOnlyPermissionBits();
    void namesFilesWithoutProc_data();
    void namesFilesWithoutProc();
};

// A replaced file passes on its permission bits, never its set-user-ID, set-group-ID or sticky
// bit: root replacing a file that another user planted gets no set-user-ID program of root's.
void TestFileReplacer::keepsOnlyPermissionBits_data()
{
    QTest::addColumn<int>("planted");
    QTest::addColumn<int>("kept");
    QTest::newRow("set-user-ID, set-group-ID, sticky") << 06777 << 0777;
    QTest::newRow("set-user-ID") << 04755 << 0755;
    QTest::newRow("set-group-ID") << 02750 << 0750;
    QTest::newRow("sticky") << 01666 << 0666;
    QTest::newRow("permission bits alone") << 0640 << 0640;
}

void TestFileReplacer::keepsOnlyPermissionBits()
{
    QFETCH(int, planted);
    QFETCH(int, kept);
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QByteArray path = QFile::encodeName(work.filePath(QStringLiteral("Gear.mlt")));
    QFile file(work.filePath(QStringLiteral("Gear.mlt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QCOMPARE(::chmod(path.constData(), mode_t(planted)), 0);

    const int folder = ::open(QFile::encodeName(work.path()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(folder >= 0);
    QCOMPARE(FileReplacer::replace(folder, "Gear.mlt", designBytes(0)), 0);
    ::close(folder);

    struct stat status;
    QCOMPARE(::stat(path.constData(), &status), 0);
    QCOMPARE(int(status.st_mode & 07777), kept);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), designBytes(0));
    QCOMPARE(namesIn(work.path()), QStringList{QStringLiteral("Gear.mlt")});
}

// In a mount namespace without /proc (a chroot, a minimal container), new and replaced files
// alike are all written, with or without a kernel that links an unnamed file by its descriptor.
void TestFileReplacer::namesFilesWithoutProc_data()
{
    QTest::addColumn<bool>("byDescriptor");
    QTest::newRow("linked by descriptor") << true;
    QTest::newRow("not linked by descriptor") << false;
}

void TestFileReplacer::namesFilesWithoutProc()
{
    QFETCH(bool, byDescriptor);
    if (::geteuid() != 0)
        QSKIP("a mount namespace without /proc needs root");
    if (!byDescriptor && !systemcallfilter::isAvailable())
        QSKIP("no system call filter for this processor here");
    QTemporaryDir work;
    QVERIFY(work.isValid());
    constexpr int Designs = 15;
    for (int i = 0; i < Designs; i += 3)
        QVERIFY(QFile(work.filePath(QStringLiteral("Design %1.mlt").arg(i)))
                    .open(QIODevice::WriteOnly));

    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Only what a forked copy of a Qt program may do: system calls, and the replacer.
        if (::unshare(CLONE_NEWNS) != 0
            || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::umount2("/proc", MNT_DETACH) != 0 || ::access("/proc/self/fd", F_OK) == 0) {
            ::_exit(100);
        }
        if (!byDescriptor && !refuseLinkByDescriptor())
            ::_exit(101);
        const int folder = ::open(QFile::encodeName(work.path()).constData(),
                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int failed = 0;
        for (int i = 0; i < Designs; ++i) {
            const QByteArray name = "Design " + QByteArray::number(i) + ".mlt";
            failed += FileReplacer::replace(folder, name, designBytes(i)) != 0;
        }
        ::_exit(failed);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QVERIFY2(WEXITSTATUS(status) != 100, "no mount namespace without /proc to be had");
    QVERIFY2(WEXITSTATUS(status) != 101, "no system call filter to be had");
    QCOMPARE(WEXITSTATUS(status), 0);

    QStringList expected;
    for (int i = 0; i < Designs; ++i) {
        const QString name = QStringLiteral("Design %1.mlt").arg(i);
        expected.append(name);
        QFile file(work.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), designBytes(i));
    }
    expected.sort();
    QCOMPARE(namesIn(work.path()), expected);
}

QTEST_GUILESS_MAIN(TestFileReplacer)
#include "tst_filereplacer.moc"
