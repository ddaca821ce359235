// Signals caught while a SignalNotifier lives come out of the event loop as received(), in the
// order they came, and the process lives on; afterwards each signal is handled as before.

#include "signalnotifier.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>

class TestSignalNotifier : public QObject
{
    Q_OBJECT

private slots:
    void reportsSignalsFromTheEventLoop();
    void restoresTheEarlierHandling();
};

void TestSignalNotifier::reportsSignalsFromTheEventLoop()
{
    SignalNotifier notifier({SIGTERM, SIGUSR1});
    QSignalSpy received(&notifier, &SignalNotifier::received);
    QVERIFY(::raise(SIGTERM) == 0);
    QVERIFY(::raise(SIGUSR1) == 0);
    QVERIFY(::raise(SIGTERM) == 0);
    QCOMPARE(received.size(), 0); // only once the event loop runs
    QTRY_COMPARE(received.size(), 3);
    QCOMPARE(received.at(0).at(0).toInt(), SIGTERM);
    QCOMPARE(received.at(1).at(0).toInt(), SIGUSR1);
    QCOMPARE(received.at(2).at(0).toInt(), SIGTERM);
}

void TestSignalNotifier::restoresTheEarlierHandling()
{
    struct sigaction ignore = {}, before = {}, after = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    QVERIFY(sigaction(SIGUSR2, &ignore, &before) == 0);
    {
        SignalNotifier notifier({SIGUSR2});
        struct sigaction during = {};
        QVERIFY(sigaction(SIGUSR2, nullptr, &during) == 0);
        QVERIFY(during.sa_handler != SIG_IGN);
    }
    QVERIFY(sigaction(SIGUSR2, nullptr, &after) == 0);
    QVERIFY(after.sa_handler == SIG_IGN);
    QVERIFY(::raise(SIGUSR2) == 0); // ignored: the test lives on
    QVERIFY(sigaction(SIGUSR2, &before, nullptr) == 0);
}

QTEST_MAIN(TestSignalNotifier)
#include "tst_signalnotifier.moc"
