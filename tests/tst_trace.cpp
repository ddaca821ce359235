// The trace line of a group drag ("non child NAME" on standard output) never stops the tool:
// with standard output a pipe whose reader has gone, or a full pipe that nobody reads, a group
// drag still completes and its drop writes its files. Each case runs in a child process (this
// test again, told so by its environment) whose standard output is that pipe, so that this
// test's own output is left alone.

#include "designstore.h"
#include "dirmodel.h"
#include "dragpayload.h"
#include "foldertree.h"
#include "storewriter.h"
#include "velkview.h"

#include <QApplication>
#include <QDir>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Set in the child's environment: the folder to work in.
constexpr char TraceChild[] = "VELK_TRACE_CHILD";

// A group of two subgroups, so that its drag writes two trace lines.
void writeStore(const QString &folder)
{
    StoreWriter store;
    store.addDesign("G", "S", "a", {{0, 1, 2, 3, 4, 0, 0}});
    store.addDesign("G", "U", "b", {{1, 5, 6, 7, 8, 0, 9}});
    store.writeTo(folder);
}

// In the child: a drag of the group, then its drop into folder/drop. SIGPIPE is back to its
// default, whatever the parent left, so that a write that raised it would end the child.
// Exits 0 when the drop wrote everything; what went wrong goes to standard error.
int runChild(int argc, char *argv[], const QString &folder)
{
    std::signal(SIGPIPE, SIG_DFL);
    QApplication application(argc, argv);
    const DesignStore store(folder + QStringLiteral("/store"));
    VELKView view;
    view.loadStore(store);
    if (view.topLevelItemCount() != 1) {
        std::fprintf(stderr, "the store did not load\n");
        return 2;
    }
    const std::unique_ptr<QMimeData> data(view.mimeData({view.topLevelItem(0)}));
    DirModel model(store.dataPath());
    const QString drop = folder + QStringLiteral("/drop");
    QDir().mkdir(drop);
    if (!model.dropMimeData(data.get(), Qt::CopyAction, -1, -1, model.index(drop))) {
        std::fprintf(stderr, "the drop failed: %s\n",
                     qPrintable(model.lastDropFailures().join(QLatin1Char('|'))));
        return 3;
    }
    return 0;
}

} // namespace

class TestTrace : public QObject
{
    Q_OBJECT

private slots:
    void groupDragWhateverStandardOutputIs_data();
    void groupDragWhateverStandardOutputIs();
};

enum class Output { ReadPipe, ClosedPipe, FullPipe };
Q_DECLARE_METATYPE(Output)

void TestTrace::groupDragWhateverStandardOutputIs_data()
{
    QTest::addColumn<Output>("output");
    QTest::newRow("a pipe that is read") << Output::ReadPipe;
    QTest::newRow("a pipe whose read end is closed") << Output::ClosedPipe;
    QTest::newRow("a full pipe that nobody reads") << Output::FullPipe;
}

void TestTrace::groupDragWhateverStandardOutputIs()
{
    QFETCH(Output, output);

    QTemporaryDir folder;
    writeStore(folder.filePath(QStringLiteral("store")));
    int pipeEnds[2];
    QCOMPARE(::pipe2(pipeEnds, O_CLOEXEC), 0);
    const int readEnd = pipeEnds[0];
    const int writeEnd = pipeEnds[1];
    if (output == Output::ClosedPipe)
        ::close(readEnd);
    if (output == Output::FullPipe) {
        const int flags = ::fcntl(writeEnd, F_GETFL);
        ::fcntl(writeEnd, F_SETFL, flags | O_NONBLOCK);
        const QByteArray block(4096, 'x');
        while (::write(writeEnd, block.constData(), size_t(block.size())) > 0) { }
        QCOMPARE(errno, EAGAIN);
        ::fcntl(writeEnd, F_SETFL, flags);
    }

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(TraceChild), folder.path());
    child.setProcessEnvironment(environment);
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setChildProcessModifier([writeEnd] { ::dup2(writeEnd, STDOUT_FILENO); });
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());
    ::close(writeEnd);
    const bool finished = child.waitForFinished(30000);
    if (!finished)
        child.kill();
    QByteArray traced;
    if (output == Output::ReadPipe) {
        char buffer[256];
        for (ssize_t n; (n = ::read(readEnd, buffer, sizeof buffer)) > 0;)
            traced.append(buffer, n);
    }
    if (output != Output::ClosedPipe)
        ::close(readEnd);

    QVERIFY2(finished, "the drag waits on standard output");
    QVERIFY2(child.exitStatus() == QProcess::NormalExit,
             qPrintable(QStringLiteral("ended by signal %1").arg(child.exitCode())));
    QVERIFY2(child.exitCode() == 0, child.readAllStandardError().constData());
    if (output == Output::ReadPipe)
        QCOMPARE(traced, QByteArray("non child S\nnon child U\n"));
    QCOMPARE(FolderTree::linesOf(folder.filePath(QStringLiteral("drop")),
                                 FolderTree::Files::PathsOnly),
             (QStringList{"G/", "G/S/", "G/S/a.mlt", "G/U/", "G/U/b.mlt"}));
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(TraceChild))
        return runChild(argc, argv, qEnvironmentVariable(TraceChild));
    QApplication application(argc, argv);
    TestTrace test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_trace.moc"
