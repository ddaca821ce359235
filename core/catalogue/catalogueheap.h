#ifndef CATALOGUEHEAP_H
#define CATALOGUEHEAP_H

// The C library's heap set for a program that frees a whole catalogue and builds the next one,
// as the window does each time the store is saved. glibc keeps freed blocks of up to 128 bytes
// (every item, its name and its column data) in fast bins, unmerged, and the first large
// allocation after them merges them all at once, walking every block of the catalogue freed
// before, long after they left the cache. Without fast bins each block is merged as it is
// freed, while the freed item is still in the cache.
class CatalogueHeap
{
public:
    // Turns glibc's fast bins off. Called at the start of main, before anything is built; with
    // a C library that has no such setting it does nothing.
    static void mergeBlocksAsFreed();
};

#endif
