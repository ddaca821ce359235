#ifndef GROWINGARRAY_H
#define GROWINGARRAY_H

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

// An array that grows at its end a block at a time and never moves what it holds, so that other
// threads can read the elements handed to them while one thread appends more, without a lock
// that the appending takes: a thread that is descheduled while it holds such a lock keeps every
// other thread waiting. A reader may read an element once its appending is ordered before the
// reading (through a mutex or an atomic that hands it on), and only while the array holds no
// more than it was reserved for: an append past that moves the table of blocks, which every
// reading looks into. size() is the appending thread's.
template<typename T>
class GrowingArray
{
public:
    // Room in the table of blocks for size elements in all.
    void reserve(size_t size) { blocks.reserve((size + BlockSize - 1) / BlockSize); }

    size_t size() const { return count; }
    T &operator[](size_t i) { return blocks[i / BlockSize][i % BlockSize]; }
    const T &operator[](size_t i) const { return blocks[i / BlockSize][i % BlockSize]; }

    void push_back(T element)
    {
        if (count % BlockSize == 0)
            blocks.push_back(std::make_unique<T[]>(BlockSize));
        (*this)[count] = std::move(element);
        ++count;
    }

private:
    static constexpr size_t BlockSize = 256;

    std::vector<std::unique_ptr<T[]>> blocks;
    size_t count = 0;
};

#endif
