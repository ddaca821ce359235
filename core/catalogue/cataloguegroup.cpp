/*
 * Turns each filed subgroup into the form a sink sees, at the moment forEachSubgroup() reaches it.
 * With joined, its name is looked up for a number to join; with keptNames, its name is recorded.
 */
#include "cataloguegroup.h"

#include "ssestallguard.h"

#include <utility>

CatalogueGroup::CatalogueGroup(QString name, const IndexFiling::Group &filed,
                               const QHash<QString, int> *joined, QList<QString> *keptNames)
    : groupName(std::move(name))
    , filed(filed)
    , joined(joined)
    , keptNames(keptNames)
{
    if (keptNames)
        keptNames->reserve(keptNames->size() + filed.subgroupCount);
}

// The look-up hashes a QString: guarded (SseStallGuard).
CatalogueGroup::Subgroup CatalogueGroup::describe(const IndexFiling::Subgroup &subgroup) const
{
    Subgroup described{QString(subgroup.name()), NewSubgroup, &subgroup};
    if (joined) {
        described.joins = SseStallGuard::run(
            [&] { return joined->value(described.name, NewSubgroup); });
    }
    // A name's position in this list is the number by which later records join the subgroup, so
    // the subgroups must be visited once and in order.
    if (keptNames)
        keptNames->append(described.name);
    return described;
}
