#ifndef BENCH_ARCHIVEBENCH_H
#define BENCH_ARCHIVEBENCH_H

// 5. velk-export --archive against what a user runs without it: velk-export --to into a folder,
// then tar or zip of that folder, with the same compression.

#include "timing.h"

#include <QString>
#include <QStringList>

struct ArchivePair
{
    QString suffix;        // the archive's name's end: ".tar", ".tar.gz", ...
    QStringList archiveOf; // the tool and its options that archive the current folder into %1
};

// The formats measured, each with its pair's archiver.
QList<ArchivePair> archivePairs();

// velk-export --archive of the store in storeFolder (ours) against velk-export --to followed
// by the pair's archiver over the tree (floor), each run into a new empty folder of
// workFolder. The first run checks that ours, extracted with bsdtar, is the folder export's tree.
Medians measureArchiveExport(const QString &storeFolder, const QString &workFolder,
                             const ArchivePair &pair, int runs);

#endif
