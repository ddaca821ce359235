/*
 * Opens the store's data file, moves its descriptor into the result and compares its recorded
 * state with an expected snapshot.
 */
#include "exporteddata.h"

#include "storefile.h"

ExportedData ExportedData::open(const QString &designsPath)
{
    StoreFile data = StoreFile::open(designsPath);
    ExportedData opened;
    // Asked of the descriptor, the state stays that of the opened file even if its path is
    // replaced.
    opened.atOpen = data.isOpen() ? StoreSnapshot::File::ofDescriptor(data.descriptor())
                                  : StoreSnapshot::File::at(designsPath);
    opened.problem = data.problem();
    opened.file.reset(data.release());
    return opened;
}

bool ExportedData::isExpected(const StoreSnapshot &expected) const
{
    return expected.isNull()
        || (atOpen == expected.data()
            && StoreSnapshot::File::at(expected.indexPath()) == expected.index());
}
