#ifndef CATALOGUEPAYLOAD_H
#define CATALOGUEPAYLOAD_H

#include <QString>

#include <QByteArray>

// The drag data of every group of the catalogue, in the catalogue's order, as a drag of all the
// groups writes it (DragPayload::writeItem of each), written straight from the index as it is
// read: each group's entries while its records are still in the cache, and no tree of the
// catalogue made first. An index whose records are not in the catalogue's order (a group whose
// records come back after another group's) cannot be written so, since what comes back belongs
// before the groups that came between: the caller builds the catalogue's tree then instead.
class CataloguePayload
{
public:
    enum class Read {
        Written,    // the payload holds every group
        NotInOrder, // the payload holds nothing that counts: write it from the tree instead
        Failed      // the index cannot be opened: problem says why
    };

    // Reads the index at indexPath; payload is set where it is Written.
    static Read read(const QString &indexPath, QByteArray &payload, QString &problem);
};

#endif
