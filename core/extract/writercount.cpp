/*
 * Keeps running totals of files and distinct folders, from which count() can be asked at any time.
 */
#include "writercount.h"

#include <algorithm>

// Both are raised to at least 1: count() divides by filesPerWriter, and std::clamp needs an upper
// bound no lower than 1.
WriterCount::WriterCount(int maxWriters, int filesPerWriter)
    : maxWriters(size_t(std::max(maxWriters, 1)))
    , filesPerWriter(size_t(std::max(filesPerWriter, 1)))
{
}

void WriterCount::add(int folder)
{
    ++files;
    if (folder < 0)
        return;
    if (size_t(folder) >= seen.size())
        seen.resize(std::max(size_t(folder) + 1, seen.size() * 2), false);
    if (!seen[size_t(folder)]) {
        seen[size_t(folder)] = true;
        ++folders;
    }
}

int WriterCount::count() const
{
    const size_t byFolders = folders * size_t(WritersPerFolder);
    return int(std::clamp<size_t>(std::min(files / filesPerWriter, byFolders), 1, maxWriters));
}
