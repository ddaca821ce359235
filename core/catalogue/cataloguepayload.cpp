#include "cataloguepayload.h"

#include "cataloguebuilder.h"
#include "dragpayload.h"

namespace {

// Each group's entries as writeItem writes a group's node: its folder entry, each subgroup's
// folder entry with the designs that point at records and its end, and the group's end.
class GroupEntries : public CatalogueBuilder::Sink
{
public:
    explicit GroupEntries(DragPayload &payload)
        : payload(payload)
    {
    }

    void addGroup(const CatalogueGroup &group) override
    {
        if (!inOrder)
            return;
        payload.writeFolder(group.indexName());
        group.forEachSubgroup([this](const CatalogueGroup::Subgroup &subgroup) {
            payload.writeFolder(subgroup.filed->name());
            CatalogueGroup::forEachDesign(subgroup, [this](const IndexFiling::Design &design) {
                if (DragPayload::pointsAtRecords(design.offset, design.recordCount))
                    payload.writeDesign(design.name, design.recordCount, design.offset);
            });
            payload.writeEndOfFolder();
        });
        payload.writeEndOfFolder();
    }

    void addToGroup(qsizetype, const CatalogueGroup &) override { inOrder = false; }

    bool inOrder = true;

private:
    DragPayload &payload;
};

} // namespace

CataloguePayload::Read CataloguePayload::read(const QString &indexPath, QByteArray &payload,
                                              QString &problem)
{
    DragPayload written;
    GroupEntries entries(written);
    if (!CatalogueBuilder::buildFrom(indexPath, entries, problem))
        return Read::Failed;
    if (!entries.inOrder)
        return Read::NotInOrder;
    payload = written.toBytes();
    return Read::Written;
}
