#include "heapprefault.h"

#include <cerrno>
#include <chrono>
#include <cstdint>

#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// glibc's own padding of each growth of the heap.
constexpr int DefaultTopPad = 128 * 1024;

// The program break as the kernel has it now; asking changes nothing.
char *programBreak()
{
    return reinterpret_cast<char *>(syscall(SYS_brk, 0));
}

char *pageStart(char *address)
{
    const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    return reinterpret_cast<char *>(uintptr_t(address) & ~(page - 1));
}

} // namespace

HeapPrefault::HeapPrefault(size_t reach)
{
    if (std::thread::hardware_concurrency() < 2)
        return;
    // Setting the padding also stops glibc's threshold for mapping large blocks apart from the
    // heap from adapting, for the rest of the process.
    mallopt(M_TOP_PAD, int(reach));
    // The thread takes no signal: they are the main thread's to handle.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    thread = std::thread(&HeapPrefault::faultIn, this, programBreak());
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

HeapPrefault::~HeapPrefault()
{
    if (!thread.joinable())
        return;
    stopping.store(true, std::memory_order_relaxed);
    thread.join();
    mallopt(M_TOP_PAD, DefaultTopPad);
}

// The heap below faulted is left as it is; what the break has grown by since is faulted in
// writable, as the allocator's first write into each page would fault it, and keeps its bytes.
// Memory given back in the meantime shrinks the break: the next growth starts from there.
void HeapPrefault::faultIn(char *faulted)
{
    while (!stopping.load(std::memory_order_relaxed)) {
        char *end = programBreak();
        if (end > faulted) {
            char *start = pageStart(faulted);
            if (madvise(start, size_t(end - start), MADV_POPULATE_WRITE) != 0 && errno == EINVAL)
                return; // a kernel without it
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        faulted = end;
    }
}
