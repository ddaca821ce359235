/*
 * Takes medians, and trims and reads the process's memory through glibc's malloc calls and Linux's
 * /proc.
 */
#include "timing.h"

#include <QFile>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    // Needs at least one value; 4, 1, 2, 9 sort to 1, 2, 4, 9 and give 3.
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void settleHeap()
{
    malloc_trim(0);
}

Footprint footprint()
{
    const struct mallinfo2 info = mallinfo2();
    Footprint result;
    result.heap = qint64(info.uordblks + info.hblkhd);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (statm.open(QIODevice::ReadOnly)) {
        // The second field counts pages, hence the factor.
        const QList<QByteArray> fields = statm.readAll().split(' ');
        if (fields.size() > 1)
            result.resident = fields[1].toLongLong() * sysconf(_SC_PAGESIZE);
    }
    return result;
}
