// velk-rawfloor: the raw floor of an export on its own. Reads a tree an export made into memory
// and writes it again into new empty folders with mkdirat, openat, write and close alone, on
// each number of threads, taking turns; prints the median time of each and the best.
//
//   velk-rawfloor [--threads 1,2,4,8,15] [--runs 5] [--consume] TREE WORK_FOLDER
//
// The copies go into WORK_FOLDER, each removed after its run. With --consume TREE is removed
// once it is read, so that one tree at a time is on the file system (velkbench measures this
// program's peak memory so). Progress goes to standard error, the figures to standard output.

#include "filedescriptor.h"
#include "rawfloor.h"
#include "report.h"
#include "timing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

#include <cstdio>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    QList<int> threadCounts;
    for (int threads : {1, 2, 4, 8, QThread::idealThreadCount()}) {
        if (!threadCounts.contains(threads))
            threadCounts.append(threads);
    }
    int runs = 5;
    bool consume = false;
    while (arguments.size() > 2) {
        const QString option = arguments.takeFirst();
        if (option == QLatin1String("--consume")) {
            consume = true;
        } else if (option == QLatin1String("--runs")) {
            runs = std::max(1, arguments.takeFirst().toInt());
        } else if (option == QLatin1String("--threads")) {
            threadCounts.clear();
            for (const QString &count : arguments.takeFirst().split(QLatin1Char(',')))
                threadCounts.append(std::max(1, count.toInt()));
        } else {
            fail(QStringLiteral("unknown option %1; see the top of bench/rawfloormain.cpp")
                     .arg(option));
        }
    }
    if (arguments.size() != 2)
        fail(QStringLiteral("usage: velk-rawfloor [--threads LIST] [--runs N] [--consume] TREE "
                            "WORK_FOLDER"));
    const RawFloor floor = RawFloor::read(arguments[0]);
    if (consume)
        QDir(arguments[0]).removeRecursively();
    progress(QStringLiteral("%1 folders, %2 files, %3 bytes")
                 .arg(number(floor.folderCount()), number(floor.fileCount()),
                      number(floor.byteCount())));
    QList<QList<double>> times(threadCounts.size());
    int copy = 0;
    for (int run = 0; run < runs; ++run) {
        for (qsizetype i = 0; i < threadCounts.size(); ++i) {
            const QString folder = arguments[1] + QStringLiteral("/rawfloor-%1").arg(++copy);
            if (!QDir().mkpath(folder))
                fail(QStringLiteral("could not create %1").arg(folder));
            ::sync();
            const FileDescriptor drop(
                ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (!drop)
                fail(QStringLiteral("could not open %1").arg(folder));
            times[i].append(seconds([&] { floor.writeInto(drop.get(), threadCounts[i]); }));
            if (run == 0 && i == 0 && RawFloor::read(folder) != floor)
                fail(QStringLiteral("the copy in %1 differs from %2").arg(folder, arguments[0]));
            QDir(folder).removeRecursively();
        }
    }
    qsizetype best = 0;
    for (qsizetype i = 0; i < threadCounts.size(); ++i) {
        const double time = median(times[i]);
        std::printf("%d threads: %.4f s\n", threadCounts[i], time);
        if (time < median(times[best]))
            best = i;
    }
    struct rusage usage = {};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("best: %d threads, %.4f s; peak resident %.0f MB\n", threadCounts[best],
                median(times[best]), double(usage.ru_maxrss) / 1024);
    return 0;
}
