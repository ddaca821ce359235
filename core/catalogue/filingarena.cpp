#include "filingarena.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace {

constexpr size_t HugePageSize = 2 * 1024 * 1024;
constexpr size_t MappedFrom = 512 * 1024;
constexpr size_t BlockAlignment = 64;

size_t roundUp(size_t size, size_t multiple)
{
    return (size + multiple - 1) / multiple * multiple;
}

// size bytes (a multiple of HugePageSize) at a huge page's boundary, or null. The mapping is
// made larger by a huge page and cut down to the aligned part: a huge page can only back an
// aligned 2 MB of the mapping.
char *mapAligned(size_t size)
{
    void *mapping = ::mmap(nullptr, size + HugePageSize, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapping == MAP_FAILED)
        return nullptr;
    char *start = static_cast<char *>(mapping);
    char *aligned = reinterpret_cast<char *>(
        roundUp(reinterpret_cast<uintptr_t>(start), HugePageSize));
    if (aligned > start)
        ::munmap(start, size_t(aligned - start));
    if (char *end = start + size + HugePageSize; end > aligned + size)
        ::munmap(aligned + size, size_t(end - (aligned + size)));
    ::madvise(aligned, size, MADV_HUGEPAGE);
    return aligned;
}

} // namespace

FilingArena::FilingArena(size_t firstBlockSize)
    : nextBlockSize(std::max<size_t>(firstBlockSize, 4096))
{
}

FilingArena::~FilingArena()
{
    for (const Block &block : blocks)
        release(block);
}

void FilingArena::reset()
{
    if (blocks.empty())
        return;
    const Block newest = blocks.back();
    blocks.pop_back();
    for (const Block &block : blocks)
        release(block);
    blocks.assign(1, newest);
    std::memset(newest.bytes, 0, size_t(front - newest.bytes));
    char *const end = newest.bytes + newest.size;
    std::memset(back, 0, size_t(end - back));
    front = newest.bytes;
    back = end;
}

void FilingArena::release(const Block &block)
{
    if (block.mapped)
        ::munmap(block.bytes, block.size);
    else
        std::free(block.bytes);
}

void *FilingArena::allocate(size_t size, size_t alignment)
{
    char *piece = reinterpret_cast<char *>(roundUp(reinterpret_cast<uintptr_t>(front), alignment));
    // Rounded up, the piece may start past the back.
    if (!front || piece > back || size > size_t(back - piece)) {
        addBlock(size + alignment);
        piece = front; // a block starts aligned to BlockAlignment
    }
    front = piece + size;
    return piece;
}

void *FilingArena::allocateAtBack(size_t size, size_t alignment)
{
    auto downTo = [alignment](uintptr_t address) { return address / alignment * alignment; };
    if (!back || size + alignment > size_t(back - front))
        addBlock(size + alignment);
    char *piece = reinterpret_cast<char *>(downTo(reinterpret_cast<uintptr_t>(back - size)));
    back = piece;
    return piece;
}

void FilingArena::addBlock(size_t atLeast)
{
    Block block{nullptr, std::max(nextBlockSize, atLeast), false};
    if (block.size >= MappedFrom) {
        block.size = roundUp(block.size, HugePageSize);
        block.bytes = mapAligned(block.size);
        block.mapped = block.bytes != nullptr;
    }
    if (!block.bytes) {
        block.size = roundUp(block.size, BlockAlignment);
        block.bytes = static_cast<char *>(std::aligned_alloc(BlockAlignment, block.size));
        if (!block.bytes)
            throw std::bad_alloc();
        std::memset(block.bytes, 0, block.size);
    }
    blocks.push_back(block);
    front = block.bytes;
    back = block.bytes + block.size;
    nextBlockSize = block.size * 2;
}
