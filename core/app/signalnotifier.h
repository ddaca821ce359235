#ifndef SIGNALNOTIFIER_H
#define SIGNALNOTIFIER_H

#include "filedescriptor.h"

#include <QObject>

#include <csignal>
#include <initializer_list>
#include <vector>

class QSocketNotifier;

// Turns POSIX signals into a Qt signal: while an instance lives, each of its signals is
// caught and reported by received() from the event loop, where anything may be done (quitting
// the loop, say, so that destructors run). The handler only writes the signal's number into a
// pipe of the instance's own; a notifier on the pipe's other end emits received().
//
// One instance at a time per signal. The disposition each signal had before is restored on
// destruction.
class SignalNotifier : public QObject
{
    Q_OBJECT

public:
    SignalNotifier(std::initializer_list<int> signalNumbers, QObject *parent = nullptr);
    ~SignalNotifier() override;

signals:
    void received(int signalNumber);

private:
    void readSignals();

    FileDescriptor readEnd;
    FileDescriptor writeEnd;
    std::vector<int> numbers;
    std::vector<struct sigaction> previousActions;
    QSocketNotifier *notifier = nullptr;
};

#endif
