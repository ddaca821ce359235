#ifndef WRITERCOUNT_H
#define WRITERCOUNT_H

#include <cstddef>
#include <vector>

// How many writers an export's planned files pay for, counted as the files are planned: one for
// every filesPerWriter files (the first needs none), no more than WritersPerFolder for every
// folder the files go into, and at most maxWriters; always at least one. Writers in one folder
// wait for each other, since a folder takes one new name at a time: past a few writers a folder
// is written no faster, and each writer beyond costs a thread that waits. Where the descriptors
// left to the process cannot serve them all, the caller takes fewer (ExportJob).
class WriterCount
{
public:
    // The writers one folder pays for at most.
    static constexpr int WritersPerFolder = 4;

    WriterCount(int maxWriters, int filesPerWriter);

    // Counts one more planned file, in the plan's folder folder.
    void add(int folder);
    // The writers the files counted so far pay for.
    int count() const;

private:
    const size_t maxWriters;
    const size_t filesPerWriter;
    size_t files = 0;
    size_t folders = 0;
    std::vector<bool> seen; // by the folder's number: whether a file went into it
};

#endif
