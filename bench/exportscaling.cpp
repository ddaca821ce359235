// velk-exportscaling: how an export's time and memory grow with the payload shapes that once
// grew faster than the payload, or could: many designs of one name in one folder (numbering),
// foreign payloads that nest folder entries deeper than a path can reach, and folders nested
// deep with a design in each (each design's folder is opened again beneath the drop folder).
//
//   velk-exportscaling [--runs N] [--work-dir DIR]
//
// For each size it prints the median time of N runs (default 3), the time per entry, and the
// process's peak resident memory during the run above what it held before. Linear growth shows
// as a steady time per entry and a peak that grows with the payload's size alone.

#include "dragpayload.h"
#include "exportjob.h"
#include "storewriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <malloc.h>

namespace {

QByteArray bytesOf(const DragPayload &payload)
{
    const std::unique_ptr<QMimeData> data(payload.toMimeData());
    return data->data(DragPayload::mimeType);
}

QByteArray oneNamePayload(int designs, qint64 offset)
{
    DragPayload payload;
    payload.writeFolder(QStringLiteral("Group"));
    payload.writeFolder(QStringLiteral("Subgroup"));
    for (int i = 0; i < designs; ++i)
        payload.writeDesign(QStringLiteral("Untitled"), 1, offset);
    return bytesOf(payload);
}

QByteArray deepPayload(int folders, qint64 offset)
{
    const QString name(255, QLatin1Char('x'));
    DragPayload payload;
    for (int i = 0; i < folders; ++i)
        payload.writeFolder(name);
    payload.writeDesign(QStringLiteral("Deep"), 1, offset);
    return bytesOf(payload);
}

// Folders of one-letter names, each inside the one before, with a design in each: after a
// design, an end of folder and the same folder's entry again go back into it, so that the next
// folder entry nests. A path holds about 2,000 such folders; the writers open each design's
// folder again from the drop folder, through all the folders above it.
QByteArray deepDesignsPayload(int folders, qint64 offset)
{
    DragPayload payload;
    payload.writeFolder(QStringLiteral("x"));
    for (int i = 0; i < folders; ++i) {
        payload.writeDesign(QStringLiteral("Deep"), 1, offset);
        payload.writeEndOfFolder();
        payload.writeFolder(QStringLiteral("x"));
        payload.writeFolder(QStringLiteral("x"));
    }
    return bytesOf(payload);
}

// A line of /proc/self/status, in kB.
long statusKb(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Sets the process's peak resident memory back to what it holds now.
void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

struct Figure
{
    double milliseconds = 0;
    long peakAboveKb = 0;
    int failures = 0;
};

Figure measure(const QString &workDir, const QString &designsPath, const QByteArray &payload,
               int runs)
{
    std::vector<double> times;
    Figure figure;
    for (int run = 0; run < runs; ++run) {
        QTemporaryDir drop(workDir + QStringLiteral("/drop-XXXXXX"));
        malloc_trim(0); // so that memory freed by earlier runs is not counted as reused
        const long before = statusKb("VmRSS:");
        resetPeakMemory();
        QElapsedTimer timer;
        timer.start();
        ExportJob job(designsPath, drop.path(), payload);
        job.run();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        figure.peakAboveKb = std::max(figure.peakAboveKb, statusKb("VmHWM:") - before);
        figure.failures = int(job.failures().size());
    }
    std::sort(times.begin(), times.end());
    figure.milliseconds = times[times.size() / 2];
    return figure;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int runs = 3;
    QString workDir = QDir::tempPath();
    const QStringList arguments = app.arguments();
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--runs") && i + 1 < arguments.size()) {
            runs = std::max(1, arguments[++i].toInt());
        } else if (arguments[i] == QLatin1String("--work-dir") && i + 1 < arguments.size()) {
            workDir = arguments[++i];
        } else {
            std::fprintf(stderr, "usage: velk-exportscaling [--runs N] [--work-dir DIR]\n");
            return 2;
        }
    }

    QTemporaryDir store(workDir + QStringLiteral("/velk-exportscaling-XXXXXX"));
    StoreWriter writer;
    const qint64 offset = writer.addDesign("G", "S", "Untitled", {{1, 1, 2, 3, 4, 0, 5}});
    if (!store.isValid() || !writer.writeTo(store.path())) {
        std::fprintf(stderr, "cannot write the store in %s\n", qPrintable(workDir));
        return 1;
    }
    const QString designsPath = store.filePath(QStringLiteral("designs.bin"));

    std::printf("Export scaling, median of %d runs, %d writers at most, in %s\n\n", runs,
                ExportJob::defaultMaxWriters(), qPrintable(workDir));
    std::printf("| payload | entries | payload KiB | time ms | us per entry | peak RSS above start "
                "KiB |\n");
    std::printf("|---|---:|---:|---:|---:|---:|\n");
    const auto row = [&](const char *shape, int entries, const QByteArray &payload) {
        const Figure figure = measure(store.path(), designsPath, payload, runs);
        std::printf("| %s | %d | %lld | %.1f | %.2f | %ld |\n", shape, entries,
                    qlonglong(payload.size() / 1024), figure.milliseconds,
                    figure.milliseconds * 1000 / entries, figure.peakAboveKb);
        std::fflush(stdout);
    };
    for (int designs : {1000, 2000, 4000, 8000, 16000})
        row("designs of one name", designs, oneNamePayload(designs, offset));
    for (int folders : {1000, 2000, 4000})
        row("nested folder entries, 255-byte names", folders, deepPayload(folders, offset));
    for (int folders : {500, 1000, 2000})
        row("nested folders of a design each, 1-byte names", folders,
            deepDesignsPayload(folders, offset));
    return 0;
}
