#ifndef EXPORTEDDATA_H
#define EXPORTEDDATA_H

#include "filedescriptor.h"
#include "storesnapshot.h"

#include <QString>

// The store's data file as an export opened it, for the export's whole run: its handle, its
// size and modification time at the opening, against which each design read is checked, and
// why it could not be opened, where it could not. A design that needs data that cannot be read
// fails alone with that reason; a data file that is not a regular file is not read at all
// (StoreFile). A data file that is there but cannot be opened (no descriptor left, say) is
// taken by its path, so that the designs fail with that reason rather than a store that
// changed.
class ExportedData
{
public:
    static ExportedData open(const QString &designsPath);

    // Whether the data file as it was opened and the index as it is now are the ones expected;
    // always where nothing is expected (a null snapshot).
    bool isExpected(const StoreSnapshot &expected) const;

    FileDescriptor file;
    StoreSnapshot::File atOpen;
    QString problem;
};

#endif
