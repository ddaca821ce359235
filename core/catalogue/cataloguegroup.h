#ifndef CATALOGUEGROUP_H
#define CATALOGUEGROUP_H

#include "indexfiling.h"

#include <QHash>
#include <QList>
#include <QString>

// A group of the catalogue as CatalogueBuilder hands it on: its name and its subgroups in the
// catalogue's order, each with its designs in the file's order. It is valid only while it is
// handed on: it reads the builder's filing, which is filed into again.
//
// A group handed on a second time brings more of a group handed on before: a subgroup whose
// joins is that group's subgroup number joins (from 0, in the catalogue's order) brings more
// designs of it, which follow its designs; one whose joins is NewSubgroup comes after the
// group's subgroups. A group handed on the first time has only new subgroups.
class CatalogueGroup
{
public:
    static constexpr int NewSubgroup = -1;

    struct Subgroup
    {
        QString name;
        int joins;
        const IndexFiling::Subgroup *filed;
    };

    // filed's records as a group named name. Its subgroups join those of the group before
    // whose numbers by name joined holds, when it is given; the names of the subgroups visited
    // are added to keptNames, when it is given.
    CatalogueGroup(QString name, const IndexFiling::Group &filed,
                   const QHash<QString, int> *joined = nullptr,
                   QList<QString> *keptNames = nullptr);

    const QString &name() const { return groupName; }
    // The name as the index holds it: its Latin-1 bytes in the filing.
    QLatin1String indexName() const { return filed.name(); }
    // How many subgroups are handed on, new ones and those that bring more of one before.
    int subgroupCount() const { return filed.subgroupCount; }

    // Calls visit(const Subgroup &) for each subgroup in order. Filed subgroups lie apart in
    // memory, so the one after next is fetched into the cache while one is visited, and the
    // next one's first designs: the next one was fetched one subgroup before, so reading where
    // it lies does not wait for it.
    template<typename Visit>
    void forEachSubgroup(Visit visit) const
    {
        if (filed.firstSubgroup)
            __builtin_prefetch(filed.firstSubgroup->next);
        for (const IndexFiling::Subgroup *subgroup = filed.firstSubgroup; subgroup;
             subgroup = subgroup->next) {
            if (const IndexFiling::Subgroup *next = subgroup->next) {
                __builtin_prefetch(next->next);
                __builtin_prefetch(next->firstBlock);
            }
            visit(describe(*subgroup));
        }
    }

    // How many designs subgroup brings.
    static int designCount(const Subgroup &subgroup) { return int(subgroup.filed->designCount); }
    // Calls visit(const IndexFiling::Design &) for each design of subgroup, in the file's order.
    template<typename Visit>
    static void forEachDesign(const Subgroup &subgroup, Visit visit)
    {
        IndexFiling::forEachDesign(*subgroup.filed, visit);
    }

private:
    Subgroup describe(const IndexFiling::Subgroup &subgroup) const;

    QString groupName;
    const IndexFiling::Group &filed;
    const QHash<QString, int> *joined;
    QList<QString> *keptNames;
};

#endif
