/*
 * Sets glibc's size limit for fast bins to 0, so that no freed block enters one.
 */
#include "catalogueheap.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

void CatalogueHeap::mergeBlocksAsFreed()
{
#ifdef M_MXFAST
    mallopt(M_MXFAST, 0);
#endif
}
