#ifndef CATALOGUEGROUP_H
#define CATALOGUEGROUP_H

#include "indexfiling.h"

#include <QList>
#include <QString>

// A group of the catalogue as CatalogueBuilder hands it on: its name and its subgroups in the
// catalogue's order, each with its designs in the file's order. It is valid only while it is
// handed on: the designs lie in the builder's filing, which is filed into again.
//
// A group handed on a second time brings more of a group handed on before: a subgroup whose
// joins is that group's subgroup number joins (from 0, in the catalogue's order) brings more
// designs of it, which follow its designs; one whose joins is NewSubgroup comes after the
// group's subgroups. A group handed on the first time has only new subgroups.
struct CatalogueGroup
{
    static constexpr int NewSubgroup = -1;

    struct Subgroup
    {
        QString name;
        int joins;
        const IndexFiling::Subgroup *filed;
    };

    QString name;
    QList<Subgroup> subgroups;

    // Calls visit(const Subgroup &) for each subgroup in order. The next subgroup's first
    // designs are fetched into the cache while one is visited: the designs of a group's filed
    // subgroups lie apart in memory.
    template<typename Visit>
    void forEachSubgroup(Visit visit) const
    {
        for (qsizetype i = 0; i < subgroups.size(); ++i) {
            if (i + 1 < subgroups.size())
                __builtin_prefetch(subgroups[i + 1].filed->firstBlock);
            visit(subgroups[i]);
        }
    }

    // Calls visit(const IndexFiling::Design &) for each design of subgroup, in the file's order.
    template<typename Visit>
    static void forEachDesign(const Subgroup &subgroup, Visit visit)
    {
        IndexFiling::forEachDesign(*subgroup.filed, visit);
    }
};

#endif
