// The desktop notification at the end of an export (ExportRunner, DesktopNotification): Debian's
// notification service (dunst), on a session bus of the test's own, is told how an export ended
// when it took long and the window was not the active one, and of no other export; where no
// service runs on the bus, or there is no bus, the export ends as any other.
//
// CTest runs this program twice: as tst_desktopnotification with no session bus, where the
// service's case is skipped; and as tst_desktopnotification_service under a private session bus
// that starts no service by itself (dbus-run-session with tests/sessionbus.conf) and an X server
// for the service to show on, where the case without a service runs before the service starts
// and a skip fails the run.

#include "desktopnotification.h"
#include "exportjobfixture.h"
#include "exportrunner.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QWidget>

#include <memory>

using namespace exportjobfixture;

namespace {

const QString ServiceName = QStringLiteral("org.freedesktop.Notifications");

bool serviceRuns()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface()->isServiceRegistered(ServiceName);
}

QString dunstctl(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("dunstctl"), arguments);
    tool.waitForFinished(10000);
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// The summary and body of every notification the service has shown, once closed.
QStringList shownNotifications()
{
    dunstctl({QStringLiteral("close-all")});
    QStringList shown;
    const QJsonArray history = QJsonDocument::fromJson(
                                   dunstctl({QStringLiteral("history")}).toUtf8())
                                   .object()
                                   .value(QStringLiteral("data"))
                                   .toArray()
                                   .at(0)
                                   .toArray();
    for (const QJsonValue &entry : history) {
        const auto field = [&](const char *name) {
            return entry.toObject()
                .value(QLatin1String(name))
                .toObject()
                .value(QStringLiteral("data"))
                .toString();
        };
        shown.append(field("summary") + QStringLiteral(": ") + field("body"));
    }
    return shown;
}

} // namespace

class TestDesktopNotification : public QObject, private ExportJobFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void exportEndsAsAnyWithoutService();
    void toldOnlyAfterLongExportWhileElsewhere_data();
    void toldOnlyAfterLongExportWhileElsewhere();

private:
    // Exports three designs into the drop folder through a runner of window's.
    ExportOutcome exportThree(QWidget &window, qint64 longExportMs);

    std::unique_ptr<QProcess> service;
};

void TestDesktopNotification::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY(writeStore());
}

void TestDesktopNotification::init()
{
    QVERIFY(makeWorkFolder());
}

void TestDesktopNotification::cleanup()
{
    removeWorkFolder();
}

void TestDesktopNotification::cleanupTestCase()
{
    if (service) {
        service->terminate();
        service->waitForFinished(5000);
    }
}

ExportOutcome TestDesktopNotification::exportThree(QWidget &window, qint64 longExportMs)
{
    Drop drop;
    drop.enter(QStringLiteral("Kitchens"));
    for (int i = 0; i < 3; ++i)
        addLight(drop, QStringLiteral("Design %1").arg(i), i);
    auto *runner = new ExportRunner(&window);
    runner->setLongExportMs(longExportMs);
    return runner->run(ExportRequest(designsPath(), drop.bytes(), dropFolder()));
}

// An export that would be told to the desktop, with nobody on the bus to tell or no bus.
void TestDesktopNotification::exportEndsAsAnyWithoutService()
{
    QVERIFY(!serviceRuns());
    QWidget window;
    const ExportOutcome outcome = exportThree(window, 0);
    QVERIFY(outcome.exportedAll());
    QCOMPARE(outcome.exported, 3);
    QVERIFY(window.findChildren<QMessageBox *>().isEmpty());
    QCOMPARE(fileCount(linkAwareTreeOf(dropFolder())), 3);
}

void TestDesktopNotification::toldOnlyAfterLongExportWhileElsewhere_data()
{
    QTest::addColumn<qint64>("longExportMs");
    QTest::addColumn<bool>("windowActive");
    QTest::addColumn<bool>("told");
    QTest::newRow("long, window elsewhere") << qint64(0) << false << true;
    QTest::newRow("short, window elsewhere") << ExportRunner::LongExportMs << false << false;
    QTest::newRow("long, window active") << qint64(0) << true << false;
}

void TestDesktopNotification::toldOnlyAfterLongExportWhileElsewhere()
{
    QFETCH(qint64, longExportMs);
    QFETCH(bool, windowActive);
    QFETCH(bool, told);
    if (qEnvironmentVariableIsEmpty("VELK_NOTIFICATION_SERVICE"))
        QSKIP("needs the private session bus of tst_desktopnotification_service");
    if (!service) {
        service = std::make_unique<QProcess>();
        service->setProcessChannelMode(QProcess::ForwardedChannels);
        service->start(QStringLiteral("dunst"));
        QVERIFY2(service->waitForStarted(), qPrintable(service->errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(serviceRuns(), 20000);
    }

    QWidget window;
    if (windowActive) {
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    const ExportOutcome outcome = exportThree(window, longExportMs);
    QVERIFY(outcome.exportedAll());

    // Messages from one connection arrive in the order they were sent: once the service has
    // shown this mark, it has been told whatever the export told it.
    const QString mark = QStringLiteral("mark: %1").arg(QString::fromUtf8(QTest::currentDataTag()));
    DesktopNotification::send(QStringLiteral("test"), mark);
    QTRY_VERIFY_WITH_TIMEOUT(shownNotifications().contains(QStringLiteral("test: ") + mark), 20000);
    const QString exported =
        QStringLiteral("VELK Extractor: Exported 3 designs to %1").arg(dropFolder());
    QCOMPARE(shownNotifications().contains(exported), told);
}

QTEST_MAIN(TestDesktopNotification)
#include "tst_desktopnotification.moc"
