#ifndef ENTRYNAMES_H
#define ENTRYNAMES_H

#include "exportentry.h"
#include "itemselection.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// How velk-export names an entry of the payload it made for items: by the catalogue path of
// the group, subgroup or design it comes from, and by the path of its file or folder as --to
// leads to it, each escaped as list escapes names (CataloguePath), so that no name can hold a
// line break or a terminal's control sequence. A failure reads "Kitchens/Galley/Compact galley
// → out/Galley/Compact galley.mlt: No space left on device".
class EntryNames
{
public:
    // payload: what DragPayload::writeItem wrote for items, in that order; or, with no items,
    // a payload of whole groups (CataloguePayload), each entry named from the payload alone.
    EntryNames(const QByteArray &payload, const std::vector<ItemSelection::Item> &items,
               const QString &toFolder);

    QString filePath(const ExportEntry &entry) const;
    QString failureLine(const ExportEntry &entry) const;

private:
    QString catalogueItem(const ExportEntry &entry) const;

    std::vector<QStringList> entryNames; // the catalogue names of each entry, by its place
    QString prefix;                      // --to with a "/"
};

#endif
