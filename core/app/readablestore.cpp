/*
 * Opens the index first and then the data file and stops at the first failure, so when both are
 * unreadable only the index is named.
 */
#include "readablestore.h"

#include "designstore.h"
#include "storefile.h"

QString ReadableStore::problemOf(const DesignStore &store)
{
    for (const QString &path : {store.indexPath(), store.dataPath()}) {
        const StoreFile file = StoreFile::open(path);
        if (!file.isOpen())
            return file.problem();
    }
    return {};
}
