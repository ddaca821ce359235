#ifndef INDEXFILING_H
#define INDEXFILING_H

#include "filingarena.h"

#include <QLatin1String>
#include <QtGlobal>

#include <cstring>
#include <memory>

struct IndexRecord;

// The records of a design index, filed by group and subgroup as they are read, so that the
// catalogue can be built in its own order (groups, their subgroups and each subgroup's designs
// in order of first occurrence) whatever order the file has them in. Each group keeps its
// subgroups in a chain, and each subgroup its designs packed in a chain of blocks that grow as
// it grows, so that a subgroup's designs are read back in long runs of adjacent bytes however
// the file scattered them: read back one by one from where the file's order put them, every
// design missed the cache. Names are kept as the file's bytes; nothing is allocated per record
// but its bytes in the filing's arena, and a record in the previous record's subgroup is filed
// without a lookup.
class IndexFiling
{
public:
    struct Design
    {
        QLatin1String name;
        qint64 offset;
        qint32 recordCount;
    };
    // Designs back to back after the header: offset, record count, name length, name.
    struct DesignBlock
    {
        DesignBlock *next;
        quint32 used; // once the next block is begun; the last one's is the subgroup's
    };
    struct Group;
    // What a lookup compares (the group and the name) and what filing a design changes lie in
    // the entry's first cache line.
    struct Subgroup
    {
        Group *group;
        const Subgroup *next; // of the same group
        const DesignBlock *firstBlock;
        DesignBlock *lastBlock;
        quint32 used;     // of the last block
        quint32 capacity; // of the last block
        quint32 designCount;
        quint8 nameLength;

        QLatin1String name() const { return nameAfter(nameLength); }
    };
    struct Group
    {
        const Group *next;
        const Subgroup *firstSubgroup;
        Subgroup *lastSubgroup;
        size_t hash; // of its name
        int subgroupCount;
        quint8 nameLength;

        QLatin1String name() const { return nameAfter(nameLength); }
    };

    // indexSize, the size of the index file or of the part of it to be filed, sizes the
    // arena's first block.
    explicit IndexFiling(qint64 indexSize);
    ~IndexFiling();
    IndexFiling(const IndexFiling &) = delete;
    IndexFiling &operator=(const IndexFiling &) = delete;

    void add(const IndexRecord &record);
    // Forgets everything filed; the memory is filed into again.
    void clear();

    // The first group in order of first occurrence; null when nothing was filed.
    const Group *firstGroup() const { return groups; }

    // Calls visit(const Design &) for each design of subgroup, in the file's order. The next
    // block is fetched into the cache while a block's designs are visited: a subgroup's blocks
    // lie apart.
    template<typename Visit>
    static void forEachDesign(const Subgroup &subgroup, Visit visit)
    {
        for (const DesignBlock *block = subgroup.firstBlock; block; block = block->next) {
            __builtin_prefetch(block->next);
            const char *at = reinterpret_cast<const char *>(block + 1);
            const char *end = at + (block->next ? block->used : subgroup.used);
            Design design;
            while (at < end) {
                std::memcpy(&design.offset, at, 8);
                std::memcpy(&design.recordCount, at + 8, 4);
                const int nameLength = quint8(at[12]);
                design.name = QLatin1String(at + DesignHeaderSize, nameLength);
                visit(design);
                at += DesignHeaderSize + nameLength;
            }
        }
    }

private:
    static constexpr int DesignHeaderSize = 8 + 4 + 1;

    // An open-addressing table of the filed groups or subgroups by the hash of their names.
    template<typename Entry>
    class Table;

    // An entry's name follows its length byte, its last member, in the entry's padding and
    // beyond, so that a short name shares the entry's cache line.
    static QLatin1String nameAfter(const quint8 &length)
    {
        return QLatin1String(reinterpret_cast<const char *>(&length + 1), length);
    }

    Group *groupOf(QLatin1String name, size_t hash);
    Subgroup *newSubgroup(Group *group, QLatin1String name);
    char *roomForDesign(Subgroup &subgroup, quint32 size);

    // Designs from the front, the groups, the subgroups and their tables from the back, so that
    // what every lookup reads lies together in few pages and stays in the cache.
    FilingArena arena;
    std::unique_ptr<Table<Group>> groupTable;
    std::unique_ptr<Table<Subgroup>> subgroupTable;
    Group *groups = nullptr;
    Group *lastGroup = nullptr;
    Subgroup *current = nullptr; // the previous record's
};

#endif
