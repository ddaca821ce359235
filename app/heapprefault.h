#ifndef HEAPPREFAULT_H
#define HEAPPREFAULT_H

#include <atomic>
#include <cstddef>
#include <thread>

// While it lives, the memory that the heap grows by is faulted in on a thread of its own, ahead
// of the allocations that use it. A large catalogue takes some hundreds of megabytes of small
// allocations, and their page faults (one for each 4 KB, a hundred thousand for a million
// designs) cost a quarter to a third of the load when the loading thread takes them itself.
//
// The heap then grows by at least reach bytes beyond each request, so that there is memory to
// fault in before it is handed out; when the object ends, the heap grows as it did before,
// but for glibc's threshold for mapping large blocks apart from the heap, which no longer
// adapts to the blocks freed from then on (setting the padding stops that).
//
// Only the process's main heap (glibc's, grown at the program break) is followed. Faulting in
// changes no byte: memory already written keeps what it holds. On a single processor nothing
// is changed, and where the kernel cannot fault in memory on request nothing is faulted in.
class HeapPrefault
{
public:
    explicit HeapPrefault(size_t reach);
    ~HeapPrefault();
    HeapPrefault(const HeapPrefault &) = delete;
    HeapPrefault &operator=(const HeapPrefault &) = delete;

private:
    void faultIn(char *faulted);

    std::atomic<bool> stopping{false};
    std::thread thread;
};

#endif
