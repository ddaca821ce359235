/*
 * Ends a failed run and formats the figures, table rows and machine facts of the benchmark's
 * output. Messages go to standard error, which keeps them apart from the results.
 */
#include "report.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <cstdio>
#include <cstdlib>

QString benchFolder;

[[noreturn]] void fail(const QString &what)
{
    // An empty benchFolder is skipped, because QDir takes an empty path as the current folder. The
    // removal has to happen here: std::exit runs no destructors of local objects.
    std::fprintf(stderr, "velkbench: %s\n", qPrintable(what));
    if (!benchFolder.isEmpty())
        QDir(benchFolder).removeRecursively();
    std::exit(1);
}

void progress(const QString &line)
{
    std::fprintf(stderr, "%s\n", qPrintable(line));
    std::fflush(stderr);
}

QString number(qint64 value)
{
    return QLocale(QLocale::English).toString(value);
}

QString duration(double seconds)
{
    if (seconds >= 1)
        return QStringLiteral("%1 s").arg(seconds, 0, 'f', 2);
    // Keeps about three digits: 0.00456 s gives 4.56 ms, 0.0123 s gives 12.3 ms and 0.25 s gives
    // 250 ms.
    const double ms = seconds * 1e3;
    return QStringLiteral("%1 ms").arg(ms, 0, 'f', ms >= 100 ? 0 : ms >= 10 ? 1 : 2);
}

QString perDesign(double seconds, qint64 designs)
{
    // 2 s for 1,000,000 designs gives 2.00 µs; designs must not be 0.
    return QStringLiteral("%1 µs").arg(seconds / double(designs) * 1e6, 0, 'f', 2);
}

QString markdownRow(const QStringList &cells)
{
    return QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |");
}

QString loadAverage()
{
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    if (!loadavg.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    const QList<QByteArray> fields = loadavg.readAll().split(' ');
    return QString::fromLatin1(fields.value(0));
}

QString cpuName()
{
    QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
    if (cpuinfo.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : cpuinfo.readAll().split('\n')) {
            if (line.startsWith("model name"))
                return QString::fromUtf8(line.mid(line.indexOf(':') + 1).trimmed());
        }
    }
    return QStringLiteral("unknown processor");
}
