#ifndef INDEXCHECK_H
#define INDEXCHECK_H

#include <QString>

// Whether a design index file can be read whole right now: its header is there and as many
// records can be read whole as the header's recordTotal claims (a header whose second value
// is not 0 claims none). A file that is missing, empty or still being written is not whole,
// nor one that is not a regular file (StoreFile), which is never read.
// It reads through IndexReader, whose header rule it takes, so that it agrees with what the
// catalogue would load.
class IndexCheck
{
public:
    static bool isWhole(const QString &path);
};

#endif
