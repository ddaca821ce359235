#ifndef EXPORTTHREADS_H
#define EXPORTTHREADS_H

#include <functional>
#include <memory>

// The threads that exports plan and write on. start() hands a function to a thread that waits
// idle, or to a new one when none does; a thread whose function has returned waits idle for
// the next. An export takes its threads rather than starting them, since under the sanitizers
// starting and ending a thread costs more than exporting a few designs.
//
// The threads are plain system threads, without an event loop or event dispatcher of their
// own: a thread costs the process no file descriptor, so that an export near the process's
// limit of open files still gets its threads, and the descriptors left go to the writing.
//
// When the system has no thread to give (a user at the limit of processes), start() says so
// at once and the function is not run: the caller does that work itself. Nothing of a failed
// start stays behind, so the next start() asks the system again and gets threads as soon as
// there are threads to be had. Safe from any thread. A thread idle for half a minute ends.
class ExportThreads
{
public:
    // One function handed to a thread: wait() returns once it has returned.
    class Task
    {
    public:
        Task() = default;
        Task(Task &&) = default;
        // Waits for the function, as wait() does.
        ~Task();

        // Whether a thread took the function; when not, it is never run.
        bool isStarted() const;
        // Until the function has returned; at once when it was not started.
        void wait();

    private:
        friend class ExportThreads;
        struct Completion;
        std::shared_ptr<Completion> completion;
    };

    // Runs function once on one of the threads. A function that throws ends the process.
    static Task start(std::function<void()> function);
    // Runs function once on one of the threads, and nobody waits for it: for work whose end
    // matters to no one, such as memory given up. False when no thread took it; then it is not
    // run. The process may end before it has run.
    static bool hand(std::function<void()> function);
};

#endif
