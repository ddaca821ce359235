#ifndef READABLESTORE_H
#define READABLESTORE_H

#include <QString>

class DesignStore;

// Whether a design store can be read: both its files open as regular files (StoreFile). Asked
// before a store the user chose replaces the one shown, so that a wrong choice is refused with
// its reason and the store shown stays.
class ReadableStore
{
public:
    // Why store cannot be read, naming the file and the reason; empty when it can.
    static QString problemOf(const DesignStore &store);
};

#endif
