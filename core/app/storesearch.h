#ifndef STORESEARCH_H
#define STORESEARCH_H

#include <QString>

// Where velk-export finds its design store, the first found winning: the path given with
// --store, then the environment variable VELK_STORE, then the store the window opened last
// (RecentStores), then save/ beside the program. A store named by --store or VELK_STORE is
// taken as named, readable or not, so that what is wrong with it is reported; the last two
// count only where their index is there. A path names the store's folder or either of its
// files (DesignStore::folderOf).
class StoreSearch
{
public:
    // The store's folder; empty when none is found. option is --store's value, empty when it
    // was not given.
    static QString find(const QString &option);
    // The message for the user when none is found: it names all four places.
    static QString noneFound();
};

#endif
