#include "entrynames.h"

#include "cataloguepath.h"
#include "dragpayload.h"

namespace {

// Whether DragPayload::writeItem writes any entry for the node: a design, or an item that has
// something inside.
bool writesEntries(const CatalogueTree::Node &node)
{
    return DragPayload::pointsAtRecords(node.offset, node.recordCount) || !node.children.empty();
}

} // namespace

EntryNames::EntryNames(const QByteArray &payload, const std::vector<ItemSelection::Item> &items,
                       const QString &toFolder)
    : prefix(toFolder.endsWith(QLatin1Char('/')) ? toFolder : toFolder + QLatin1Char('/'))
{
    // Each item that writes entries writes one design entry, or a folder entry, what is inside
    // and its end-of-folder entry: the entries at depth 0 begin the items one after another.
    auto item = items.begin();
    DragPayload reader(payload);
    DragPayload::Entry entry;
    QStringList names; // of the folder entries open, beneath the item's parent
    int depth = 0;
    while (reader.readEntry(entry)) {
        if (depth == 0) {
            while (item != items.end() && !writesEntries(*item->node))
                ++item;
            names = item == items.end() ? QStringList()
                                        : item->names.mid(0, item->names.size() - 1);
        }
        if (entry.flag == DragPayload::FolderEntry) {
            names.append(entry.name);
            entryNames.push_back(names);
            ++depth;
        } else if (entry.flag == DragPayload::EndOfFolderEntry) {
            entryNames.push_back(names);
            if (depth > 0) {
                names.removeLast();
                --depth;
            }
        } else {
            entryNames.push_back(names + QStringList{entry.name});
        }
        if (depth == 0 && item != items.end())
            ++item;
    }
}

QString EntryNames::catalogueItem(const ExportEntry &entry) const
{
    if (entry.sequence >= 0 && size_t(entry.sequence) < entryNames.size())
        return CataloguePath::join(entryNames[size_t(entry.sequence)]);
    return CataloguePath::escapedText(entry.name);
}

QString EntryNames::filePath(const ExportEntry &entry) const
{
    return CataloguePath::escapedText(prefix + entry.path);
}

QString EntryNames::failureLine(const ExportEntry &entry) const
{
    if (entry.path.isEmpty())
        return QStringLiteral("%1: %2").arg(catalogueItem(entry), entry.failure);
    return QStringLiteral("%1 → %2: %3").arg(catalogueItem(entry), filePath(entry), entry.failure);
}
