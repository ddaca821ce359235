#include "signalnotifier.h"

#include "systemerror.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The pipe each signal is reported into, -1 when none: read by the handler, which may run at
// any moment, so it is a lock-free atomic.
std::atomic<int> writeEnds[NSIG];

void handleSignal(int number)
{
    const int savedErrno = errno;
    const int fd = writeEnds[number].load();
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(number);
        // A full pipe already holds reports enough to wake the loop.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

SignalNotifier::SignalNotifier(std::initializer_list<int> signalNumbers, QObject *parent)
    : QObject(parent)
    , numbers(signalNumbers)
    , previousActions(signalNumbers.size())
{
    static_assert(NSIG <= 256, "a signal's number travels as one byte");
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("SignalNotifier: no pipe for signals: %s", qPrintable(SystemError::text(errno)));
        numbers.clear();
        return;
    }
    readEnd.reset(ends[0]);
    writeEnd.reset(ends[1]);
    notifier = new QSocketNotifier(readEnd.get(), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &SignalNotifier::readSignals);

    struct sigaction action = {};
    action.sa_handler = handleSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < numbers.size(); ++i) {
        writeEnds[numbers[i]].store(writeEnd.get());
        sigaction(numbers[i], &action, &previousActions[i]);
    }
}

SignalNotifier::~SignalNotifier()
{
    for (size_t i = 0; i < numbers.size(); ++i) {
        sigaction(numbers[i], &previousActions[i], nullptr);
        writeEnds[numbers[i]].store(-1);
    }
    // The notifier watches the read end: it goes first.
    delete notifier;
}

void SignalNotifier::readSignals()
{
    unsigned char bytes[64];
    ssize_t count;
    while ((count = ::read(readEnd.get(), bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < count; ++i)
            emit received(bytes[i]);
    }
}
