#include "subgrouptrace.h"

#include "fullwrite.h"

#include <QByteArray>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

// Writes line to standard output without waiting: the descriptor is made non-blocking for this
// write only, since it is shared with whatever else writes there. True when the pipe's reader
// has gone (EPIPE).
bool writeWithoutWaiting(const QByteArray &line)
{
    const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
    if (flags < 0)
        return false;
    const bool madeNonBlocking = !(flags & O_NONBLOCK)
        && ::fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK) == 0;
    const bool brokenPipe = FullWrite::write(STDOUT_FILENO, line) == EPIPE;
    if (madeNonBlocking)
        ::fcntl(STDOUT_FILENO, F_SETFL, flags);
    return brokenPipe;
}

} // namespace

// A closed pipe gives EPIPE, not the SIGPIPE that would end the tool: the signal is blocked on
// this thread for the write, and one that the write raised is taken back before it is
// unblocked. One that was pending before the write is left for its owner.
void SubgroupTrace::write(const QString &subgroupName)
{
    const QByteArray line = QByteArrayLiteral("non child ") + subgroupName.toLatin1() + '\n';
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t oldMask;
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &oldMask);
    sigset_t pending;
    sigpending(&pending);
    const bool pipeSignalWasPending = sigismember(&pending, SIGPIPE);

    if (writeWithoutWaiting(line) && !pipeSignalWasPending) {
        const timespec noWait{0, 0};
        while (sigtimedwait(&pipeSignal, nullptr, &noWait) < 0 && errno == EINTR) { }
    }
    pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
}
