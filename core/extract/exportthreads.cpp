#include "exportthreads.h"

#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include <malloc.h>

namespace {

// A thread idle this long ends; the next export within it finds the thread waiting.
constexpr std::chrono::seconds IdleThreadLife(30);

// The threads and the functions handed to them that no thread has taken yet.
struct Pool
{
    std::mutex lock;
    std::condition_variable handedOver;
    std::deque<std::function<void()>> waiting;
    // Threads not running a function: waiting for one, or started and about to. A function is
    // handed over only while there are more of them than functions waiting, so that every
    // function that start() took has a thread that takes it.
    size_t idle = 0;
    // Whether the system refused the last thread asked of it: said once, not for every writer.
    bool refused = false;
};

// A thread's heap grows by at least this much at a time. glibc otherwise grows the heap of a
// thread other than the first by the page it lacks, with an mprotect each, which holds the
// process's memory map against the page faults of every other thread; a plan names every file
// on one thread (bench/results/2026-12-20-index-into-payload.md). The memory is only reserved
// until it is touched. This holds for the whole process (mallopt), and is set once, before the
// first export thread.
constexpr int HeapGrowth = 16 * 1024 * 1024;

// Never destroyed: idle threads may still wait on it when the process ends.
Pool &pool()
{
    static Pool *const threads = [] {
        ::mallopt(M_TOP_PAD, HeapGrowth);
        return new Pool;
    }();
    return *threads;
}

void serve(Pool &threads)
{
    std::unique_lock<std::mutex> locked(threads.lock);
    for (;;) {
        if (!threads.handedOver.wait_for(locked, IdleThreadLife,
                                         [&] { return !threads.waiting.empty(); })) {
            --threads.idle;
            return;
        }
        std::function<void()> function = std::move(threads.waiting.front());
        threads.waiting.pop_front();
        --threads.idle;
        locked.unlock();
        function();
        function = nullptr; // what it holds goes before the thread waits again
        locked.lock();
        ++threads.idle;
    }
}

} // namespace

struct ExportThreads::Task::Completion
{
    std::mutex lock;
    std::condition_variable returned;
    bool done = false;
};

ExportThreads::Task::~Task()
{
    wait();
}

bool ExportThreads::Task::isStarted() const
{
    return completion != nullptr;
}

void ExportThreads::Task::wait()
{
    if (!completion)
        return;
    std::unique_lock<std::mutex> waiting(completion->lock);
    completion->returned.wait(waiting, [this] { return completion->done; });
}

ExportThreads::Task ExportThreads::start(std::function<void()> function)
{
    const auto completion = std::make_shared<Task::Completion>();
    std::function<void()> task = [completion, function = std::move(function)] {
        function();
        const std::lock_guard<std::mutex> end(completion->lock);
        completion->done = true;
        completion->returned.notify_all();
    };
    if (!hand(std::move(task)))
        return Task();
    Task started;
    started.completion = completion;
    return started;
}

bool ExportThreads::hand(std::function<void()> function)
{
    Pool &threads = pool();
    {
        const std::lock_guard<std::mutex> handing(threads.lock);
        if (threads.idle <= threads.waiting.size()) {
            try {
                std::thread(serve, std::ref(threads)).detach();
            } catch (const std::system_error &error) {
                if (!threads.refused) {
                    qWarning("ExportThreads: Thread creation error: %s; the calling thread "
                             "does the work",
                             error.what());
                }
                threads.refused = true;
                return false;
            }
            threads.refused = false;
            ++threads.idle;
        }
        threads.waiting.push_back(std::move(function));
    }
    threads.handedOver.notify_one();
    return true;
}
