#ifndef FILINGARENA_H
#define FILINGARENA_H

#include <cstddef>
#include <vector>

// Zeroed memory handed out in pieces that stay where they are until the arena is reset or
// destroyed, when all of it is given up at once; nothing is freed piece by piece. Pieces come
// from large blocks: a block of half a megabyte or more is mapped apart from the heap with
// transparent huge pages asked for, so that filling it costs a page fault for each 2 MB instead
// of one for each 4 KB, and a smaller one comes from the heap, so that a small catalogue maps
// nothing.
class FilingArena
{
public:
    // The first block holds firstBlockSize bytes; each later one is twice the one before.
    explicit FilingArena(size_t firstBlockSize);
    ~FilingArena();
    FilingArena(const FilingArena &) = delete;
    FilingArena &operator=(const FilingArena &) = delete;

    // size zeroed bytes, aligned to alignment (a power of two, at most 64), from the front of the
    // newest block or from its back: what is taken from the back lies together, apart from
    // what is taken from the front, and a small arena still needs a single block.
    void *allocate(size_t size, size_t alignment = 8);
    void *allocateAtBack(size_t size, size_t alignment = 8);

    // Gives up every piece and hands the newest block out again, zeroed where pieces were:
    // an arena filled and reset over and over keeps its largest block and touches no more
    // memory than its largest filling.
    void reset();

private:
    struct Block
    {
        char *bytes;
        size_t size;
        bool mapped;
    };

    void addBlock(size_t atLeast);
    static void release(const Block &block);

    std::vector<Block> blocks;
    char *front = nullptr; // of the room left in the newest block
    char *back = nullptr;
    size_t nextBlockSize;
};

#endif
