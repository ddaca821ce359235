#include "indexfiling.h"

#include "indexreader.h"
#include "recordname.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// The filing's own hash of a name: its bytes read in at most two loads of eight (overlapping
// where the name is shorter than sixteen bytes; a longer one goes sixteen bytes at a time
// first) and mixed, with its length and the seed, by two 128-bit multiplications folded to 64
// bits, whose low bits, which pick a table's cell, depend on every bit of the input. A record
// that starts a subgroup hashes two names, so the short names of a catalogue take no loop.
// Qt's qHashBits is not used: its AES instructions leave the processor in a state that stalls
// the next older vector instruction on some Intel processors (SseStallGuard).
size_t hashOf(QLatin1String name, size_t seed)
{
    constexpr quint64 Key0 = 0x9e3779b97f4a7c15;
    constexpr quint64 Key1 = 0xbf58476d1ce4e5b9;
    auto mix = [](quint64 a, quint64 b) {
        const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
        return quint64(product) ^ quint64(product >> 64);
    };
    auto load8 = [](const uchar *at) {
        quint64 word;
        std::memcpy(&word, at, 8);
        return word;
    };
    auto load4 = [](const uchar *at) {
        quint32 word;
        std::memcpy(&word, at, 4);
        return quint64(word);
    };
    const auto *at = reinterpret_cast<const uchar *>(name.data());
    size_t left = size_t(name.size());
    quint64 hash = quint64(seed) ^ Key0;
    quint64 first = 0;
    quint64 last = 0;
    if (left > 16) {
        for (; left > 16; at += 16, left -= 16)
            hash = mix(load8(at) ^ Key1, load8(at + 8) ^ hash);
        first = load8(at + left - 16);
        last = load8(at + left - 8);
    } else if (left >= 8) {
        first = load8(at);
        last = load8(at + left - 8);
    } else if (left >= 4) {
        first = load4(at);
        last = load4(at + left - 4);
    } else if (left > 0) {
        first = quint64(at[0]) << 16 | quint64(at[left / 2]) << 8 | at[left - 1];
    }
    return size_t(mix(mix(first ^ Key1, last ^ hash) ^ quint64(name.size()), Key1 ^ Key0));
}

// A piece at the back of the arena for an entry followed by its name, from a cache line's start.
template<typename Entry>
Entry *newEntry(FilingArena &arena, QLatin1String name)
{
    constexpr size_t NameAt = offsetof(Entry, nameLength) + 1;
    auto *entry = static_cast<Entry *>(
        arena.allocateAtBack(std::max(sizeof(Entry), NameAt + size_t(name.size())), 64));
    entry->nameLength = quint8(name.size());
    std::memcpy(reinterpret_cast<char *>(entry) + NameAt, name.data(), size_t(name.size()));
    return entry;
}

} // namespace

// Small to begin with: most catalogues have few groups, and a table that grows early has its
// growth exercised by small indexes too.
constexpr size_t FirstTableCapacity = 16;

template<typename Entry>
class IndexFiling::Table
{
public:
    // Room for three quarters of capacity entries (a power of two) before it grows.
    Table(FilingArena &arena, size_t capacity)
        : arena(arena)
        , capacity(capacity)
    {
        cells = newCells(capacity);
    }

    // The entry of that hash for which matches holds, or null; a find that fails leaves the
    // cell where add puts the entry.
    template<typename Matches>
    Entry *find(size_t hash, Matches matches)
    {
        const size_t mask = capacity - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            const Cell &cell = cells[at];
            if (!cell.entry) {
                freeAt = at;
                return nullptr;
            }
            if (cell.hash == hash && matches(*cell.entry))
                return cell.entry;
        }
    }

    // Its number of cells.
    size_t cellCount() const { return capacity; }

    // Adds entry of that hash where the last find, which failed, stopped.
    void add(size_t hash, Entry *entry)
    {
        cells[freeAt] = {hash, entry};
        if (++used * 4 > capacity * 3)
            grow();
    }

private:
    struct Cell
    {
        size_t hash;
        Entry *entry;
    };

    Cell *newCells(size_t count)
    {
        return static_cast<Cell *>(arena.allocateAtBack(count * sizeof(Cell)));
    }

    // The cells given up stay in the arena: they are handed back with it.
    void grow()
    {
        const Cell *old = cells;
        const size_t oldCapacity = capacity;
        capacity *= 2;
        cells = newCells(capacity);
        const size_t mask = capacity - 1;
        for (size_t i = 0; i < oldCapacity; ++i) {
            if (!old[i].entry)
                continue;
            size_t at = old[i].hash & mask;
            while (cells[at].entry)
                at = (at + 1) & mask;
            cells[at] = old[i];
        }
    }

    FilingArena &arena;
    size_t capacity;
    Cell *cells;
    size_t used = 0;
    size_t freeAt = 0;
};

// A design keeps fewer bytes than its record takes in the file, so even with the room its blocks
// leave and the groups, subgroups and tables beside them, a first block of twice the file's size
// is seldom outgrown.
IndexFiling::IndexFiling(qint64 indexSize)
    : arena(size_t(std::clamp<qint64>(indexSize, 0, qint64(1) << 30)) * 2)
    , groupTable(std::make_unique<Table<Group>>(arena, FirstTableCapacity))
    , subgroupTable(std::make_unique<Table<Subgroup>>(arena, FirstTableCapacity))
{
}

IndexFiling::~IndexFiling() = default;

// The tables keep their size: a filing cleared for each group of a catalogue is filled with
// about as many subgroups each time, and would otherwise grow its tables anew each time.
void IndexFiling::clear()
{
    const size_t groupCapacity = groupTable->cellCount();
    const size_t subgroupCapacity = subgroupTable->cellCount();
    groupTable.reset();
    subgroupTable.reset();
    arena.reset();
    groupTable = std::make_unique<Table<Group>>(arena, groupCapacity);
    subgroupTable = std::make_unique<Table<Subgroup>>(arena, subgroupCapacity);
    groups = nullptr;
    lastGroup = nullptr;
    current = nullptr;
}

void IndexFiling::add(const IndexRecord &record)
{
    Subgroup *subgroup = current;
    const bool sameGroup = current && RecordName::same(current->group->name(), record.groupName);
    if (!sameGroup || !RecordName::same(current->name(), record.subgroupName)) {
        // Looked up by both names at once, the group's hash seeding the subgroup's: the group
        // is only looked up for a new subgroup, with the hash already made, and the previous
        // record's group keeps its hash.
        const size_t groupHash = sameGroup ? current->group->hash : hashOf(record.groupName, 0);
        const size_t hash = hashOf(record.subgroupName, groupHash);
        subgroup = subgroupTable->find(hash, [&](const Subgroup &candidate) {
            return RecordName::same(candidate.name(), record.subgroupName)
                && RecordName::same(candidate.group->name(), record.groupName);
        });
        if (!subgroup) {
            Group *group = sameGroup ? current->group : groupOf(record.groupName, groupHash);
            subgroup = newSubgroup(group, record.subgroupName);
            subgroupTable->add(hash, subgroup);
        }
        current = subgroup;
    }

    const quint32 size = DesignHeaderSize + quint32(record.designName.size());
    char *design = roomForDesign(*subgroup, size);
    ++subgroup->designCount;
    std::memcpy(design, &record.offset, 8);
    std::memcpy(design + 8, &record.recordCount, 4);
    design[12] = char(record.designName.size());
    std::memcpy(design + DesignHeaderSize, record.designName.data(),
                size_t(record.designName.size()));
}

// Where the next design of size bytes goes: at the end of the subgroup's last block, or in a new
// block twice the size of the last, up to a few pages, so that a small subgroup wastes little.
// The room left is kept in the subgroup, which the record has just been compared with, so that
// filing a design touches no memory but where it goes.
char *IndexFiling::roomForDesign(Subgroup &subgroup, quint32 size)
{
    if (subgroup.capacity - subgroup.used < size) {
        constexpr quint32 SmallestBlock = 64 - sizeof(DesignBlock);
        constexpr quint32 LargestBlock = 16 * 1024 - sizeof(DesignBlock);
        DesignBlock *last = subgroup.lastBlock;
        const quint32 capacity =
            std::max(size, last ? std::min(subgroup.capacity * 2, LargestBlock) : SmallestBlock);
        auto *block = static_cast<DesignBlock *>(arena.allocate(sizeof(DesignBlock) + capacity));
        if (last) {
            last->used = subgroup.used;
            last->next = block;
        } else {
            subgroup.firstBlock = block;
        }
        subgroup.lastBlock = block;
        subgroup.used = 0;
        subgroup.capacity = capacity;
    }
    char *design = reinterpret_cast<char *>(subgroup.lastBlock + 1) + subgroup.used;
    subgroup.used += size;
    return design;
}

// The group of that name and hash; a new one comes after the others.
IndexFiling::Group *IndexFiling::groupOf(QLatin1String name, size_t hash)
{
    Group *group = groupTable->find(hash, [&](const Group &candidate) {
        return RecordName::same(candidate.name(), name);
    });
    if (group)
        return group;
    group = newEntry<Group>(arena, name);
    group->hash = hash;
    groupTable->add(hash, group);
    if (lastGroup)
        lastGroup->next = group;
    else
        groups = group;
    lastGroup = group;
    return group;
}

IndexFiling::Subgroup *IndexFiling::newSubgroup(Group *group, QLatin1String name)
{
    auto *subgroup = newEntry<Subgroup>(arena, name);
    subgroup->group = group;
    if (group->lastSubgroup)
        group->lastSubgroup->next = subgroup;
    else
        group->firstSubgroup = subgroup;
    group->lastSubgroup = subgroup;
    ++group->subgroupCount;
    return subgroup;
}
