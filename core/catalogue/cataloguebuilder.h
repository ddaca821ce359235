#ifndef CATALOGUEBUILDER_H
#define CATALOGUEBUILDER_H

#include "cataloguegroup.h"

#include <QString>
#include <QtGlobal>

class IndexReader;

// The one definition of the catalogue's order: groups in order of first occurrence in the
// index, each group's subgroups likewise, each subgroup's designs in file order. The builder
// reads the records and decides where each goes; a Sink (the window's catalogue, the command
// line's tree) only makes its nodes from the groups handed on.
//
// While the file is in the catalogue's order (each group's records together), a group is
// handed on as soon as the next group begins, so that the sink builds it while its records are
// still in the cache and can show it at once. A group that comes back after another one ends
// that: the rest of the file is filed by group and subgroup first (IndexFiling) and handed on
// once it is read. What came back of the groups handed on before is handed on first, group by
// group in the catalogue's order (CatalogueGroup::Subgroup::joins), then the new groups in order
// of first occurrence.
// So once more of a group has been handed on, that group and every group before it are complete.
class CatalogueBuilder
{
public:
    class Sink
    {
    public:
        virtual ~Sink();
        // A group new to the catalogue, after every group handed on before it.
        virtual void addGroup(const CatalogueGroup &group) = 0;
        // More of the groupIndex-th group handed on by addGroup (from 0). Calls come in order of
        // groupIndex, after the last addGroup of the groups read in order.
        virtual void addToGroup(qsizetype groupIndex, const CatalogueGroup &more) = 0;
    };

    // Reads every record of records and hands the catalogue on to sink.
    static void build(IndexReader &records, Sink &sink);
    // Opens the index file at indexPath (StoreFile) and hands its catalogue on to sink; false,
    // with problem saying why, when it cannot be opened.
    static bool buildFrom(const QString &indexPath, Sink &sink, QString &problem);
};

#endif
