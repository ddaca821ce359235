#ifndef BENCH_FLOORCOMPARISON_H
#define BENCH_FLOORCOMPARISON_H

// 5. The export against its raw floor (RawFloor): velk-export --all of a store and a drop of
// all its groups, taking turns with the same tree written by the raw floor on 1, 2, 4, 8 and as
// many threads as there are cores, on three store shapes:
//
//   typical     10 groups of 10 subgroups, the designs spread evenly over them
//   one folder  every design in one subgroup of one group
//   many small  subgroups of 10 designs each, in 10 groups (100 groups from 1,000,000 designs)
//
// Besides the times it takes the time from the start (velk-export's process start, the drop's
// call) to the first file begun on disk, and the peak memory of velk-export and of the raw
// floor's own program (velk-rawfloor), each a child process of its own. The first file is seen
// as the file system's count of used inodes passing the export's folders, polled every tenth of
// a millisecond: workFolder must be on a file system that nothing else writes to (bench/floor
// mounts a tmpfs and an ext4 image for it).

#include <QString>
#include <QStringList>

// Writes the store of that shape ("typical", "one-folder", "many-small-folders") and size into
// folder, for profiling an export of it.
void writeFloorStore(const QString &shape, qint64 designs, const QString &folder);

// The Markdown table and notes of every shape at each size, exported into workFolder.
QStringList measureAgainstRawFloor(const QList<qint64> &sizes, const QString &workFolder, int runs);

// 6. The drop's export job with at most 1, 2, 3, 4, 6, 8, 12 and as many writers as there are
// cores, on the same shapes and sizes: where more writers stop paying, by shape.
QStringList measureWriterCurve(const QList<qint64> &sizes, const QString &workFolder, int runs);

#endif
