#ifndef WRITERCOUNT_H
#define WRITERCOUNT_H

#include "exportplan.h"

#include <vector>

// How many writers an export's planned files pay for: one for every filesPerWriter files (the
// first needs none), no more than WritersPerFolder for every folder the files go into, and at
// most maxWriters; always at least one, the caller itself. Writers in one folder wait for each
// other, since a folder takes one new name at a time: past a few writers a folder is written no
// faster, and each writer beyond costs a thread that waits. Where the descriptors left to the
// process cannot serve them all, the caller takes fewer (ExportJob).
class WriterCount
{
public:
    // The writers one folder pays for at most.
    static constexpr int WritersPerFolder = 2;

    static int of(const std::vector<ExportPlan::File> &files, int maxWriters, int filesPerWriter);
};

#endif
