#ifndef EXPORTENTRY_H
#define EXPORTENTRY_H

#include <QString>

// A file or folder of an export as the export ended: the payload entry it comes from, its path
// beneath the drop folder (where it was written, or would have been), and why it failed, when
// it did, or that it was skipped. An export that could write nothing at all has one such failure without a path.
struct ExportEntry
{
    qint64 sequence = -1; // the entry's place in the payload; -1: none
    QString name;         // as the payload gives it
    QString path;         // "/"-separated; empty for none
    QString failure;      // empty: written, or skipped
    bool skipped = false; // left as it was, with other content (ExistingFiles::Skip)
};

#endif
