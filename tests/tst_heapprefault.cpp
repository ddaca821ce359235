#include "heapprefault.h"

#include <QTest>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

char *programBreak()
{
    return reinterpret_cast<char *>(syscall(SYS_brk, 0));
}

struct FreeBlock
{
    void operator()(void *block) const { std::free(block); }
};
using Block = std::unique_ptr<char, FreeBlock>;

// A byte pattern of its own for each block.
void fill(char *block, size_t size, size_t seed)
{
    for (size_t i = 0; i < size; ++i)
        block[i] = char((seed * 131 + i * 7) & 0xff);
}

bool holds(const char *block, size_t size, size_t seed)
{
    for (size_t i = 0; i < size; ++i) {
        if (block[i] != char((seed * 131 + i * 7) & 0xff))
            return false;
    }
    return true;
}

// Whether the kernel faults in memory on request (Linux 5.14 and later).
bool kernelFaultsInOnRequest()
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    void *memory = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return false;
    const bool faultsIn = madvise(memory, page, MADV_POPULATE_WRITE) == 0;
    munmap(memory, page);
    return faultsIn;
}

// Whether every page of [start, end) is resident.
bool resident(char *start, char *end)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> pages((size_t(end - start) + page - 1) / page);
    if (mincore(start, size_t(end - start), pages.data()) != 0)
        return false;
    for (unsigned char status : pages) {
        if (!(status & 1))
            return false;
    }
    return true;
}

} // namespace

class TestHeapPrefault : public QObject
{
    Q_OBJECT

private slots:
    void keepsWhatIsWritten_data();
    void keepsWhatIsWritten();
    void faultsInWhatTheHeapGrowsBy();
};

void TestHeapPrefault::keepsWhatIsWritten_data()
{
    QTest::addColumn<int>("reach");

    QTest::newRow("reach below a growth") << 64 * 1024;
    QTest::newRow("reach of the catalogue load") << 8 * 1024 * 1024;
}

// Blocks from before it and blocks allocated and written while the memory under them is being
// faulted in, many small ones as the catalogue's items are: each holds what was written into it.
void TestHeapPrefault::keepsWhatIsWritten()
{
    QFETCH(int, reach);

    std::vector<std::pair<Block, size_t>> blocks;
    auto allocate = [&blocks](size_t count) {
        for (size_t i = 0; i < count; ++i) {
            const size_t size = 8 + (blocks.size() * 37) % 300;
            Block block(static_cast<char *>(std::malloc(size)));
            fill(block.get(), size, blocks.size());
            blocks.emplace_back(std::move(block), size);
        }
    };
    allocate(10000);
    {
        const HeapPrefault prefault{size_t(reach)};
        allocate(200000);
    }
    allocate(10000);
    for (size_t i = 0; i < blocks.size(); ++i)
        QVERIFY2(holds(blocks[i].first.get(), blocks[i].second, i), qPrintable(QString::number(i)));
}

// The memory past the allocations that grew the heap is resident without this thread having
// touched it.
void TestHeapPrefault::faultsInWhatTheHeapGrowsBy()
{
    if (std::thread::hardware_concurrency() < 2)
        QSKIP("a single processor: nothing is faulted in ahead");
    if (!kernelFaultsInOnRequest())
        QSKIP("a kernel that does not fault in memory on request");
    const size_t reach = 4 * 1024 * 1024;
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const HeapPrefault prefault{reach};

    char *before = programBreak();
    std::vector<Block> blocks;
    // Blocks below glibc's threshold for mapped blocks, untouched but for their headers, until
    // the room that earlier cases freed is used up and one grows the heap.
    while (programBreak() == before && blocks.size() < 4096)
        blocks.emplace_back(static_cast<char *>(std::malloc(64 * 1024)));
    char *end = programBreak();
    if (end == before)
        QSKIP("the allocator does not grow the program break");
    QVERIFY(size_t(end - before) >= reach);
    char *lastBlockEnd = blocks.back().get() + 64 * 1024;
    char *untouched = reinterpret_cast<char *>(
        (uintptr_t(lastBlockEnd) + 2 * page - 1) & ~uintptr_t(page - 1));
    QVERIFY(untouched + reach / 2 < end);
    QTRY_VERIFY_WITH_TIMEOUT(resident(untouched, end), 10000);
}

QTEST_APPLESS_MAIN(TestHeapPrefault)
#include "tst_heapprefault.moc"
