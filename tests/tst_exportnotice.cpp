// The notice after an export: its words (count in the user's locale, home as "~", a cancel's
// count of how far it came), and that it lies over the view without taking focus or a place in
// a layout, offers Open Folder only with a destination, replaces an older one and goes by itself.

#include "exportnotice.h"
#include "exportoutcome.h"

#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

// Checks the export notice from two sides: its wording as plain text, and its behaviour as a
// widget shown over a view. The wording rows go through the static textFor, so they need no
// window. The widget tests build their own on the stack, hand it to ExportNotice::show and then
// look at the notice as a child of that view. No state passes between tests except the default
// locale, which has to be set before any text is made.
class TestExportNotice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void words_data();
    void words();
    void liesOverTheViewWithoutFocus_data();
    void liesOverTheViewWithoutFocus();
    void newerNoticeReplacesOlderAndGoesByItself();
};

void TestExportNotice::initTestCase()
{
    // The expected texts group digits with commas, as in 220,000; under the machine's own locale
    // the separator could differ.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestExportNotice::words_data()
{
    QTest::addColumn<int>("planned");
    QTest::addColumn<int>("exported");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("text");

    const QString home = QDir::homePath();
    QTest::newRow("under home") << 220000 << 220000 << false << home + QStringLiteral("/Export")
                                << QStringLiteral("Exported 220,000 designs to ~/Export");
    QTest::newRow("home itself") << 3 << 3 << false << home + QStringLiteral("/")
                                 << QStringLiteral("Exported 3 designs to ~");
    QTest::newRow("one design, outside home")
        << 1 << 1 << false << QStringLiteral("/srv/designs")
        << QStringLiteral("Exported 1 design to /srv/designs");
    // No slash before "extra": with home /home/u this is /home/uextra, which a bare prefix test
    // would shorten to "~extra".
    QTest::newRow("a folder beside home that starts with its name")
        << 2 << 2 << false << home + QStringLiteral("extra")
        << QStringLiteral("Exported 2 designs to ") + home + QStringLiteral("extra");
    // The destination is passed here too, but a cancel's text leaves it out.
    QTest::newRow("cancelled") << 20000 << 1234 << true << home + QStringLiteral("/Export")
                               << QStringLiteral("Export cancelled: 1,234 of 20,000 designs "
                                                 "exported");
}

void TestExportNotice::words()
{
    QFETCH(int, planned);
    QFETCH(int, exported);
    QFETCH(bool, cancelled);
    QFETCH(QString, destination);
    QFETCH(QString, text);
    ExportOutcome outcome;
    outcome.planned = planned;
    outcome.exported = exported;
    outcome.cancelled = cancelled;
    QCOMPARE(ExportNotice::textFor(outcome, destination), text);
}

void TestExportNotice::liesOverTheViewWithoutFocus_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("openFolder");
    QTest::newRow("a drop's export") << QDir::tempPath() << true;
    // The null string stands for no destination, so the row expects no button.
    QTest::newRow("a drag target's cancel, no destination") << QString() << false;
}

void TestExportNotice::liesOverTheViewWithoutFocus()
{
    QFETCH(QString, destination);
    QFETCH(bool, openFolder);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *typing = new QLineEdit(&window);
    auto *view = new QWidget(&window);
    layout->addWidget(typing);
    layout->addWidget(view);
    window.resize(400, 300);
    window.show();
    // A widget has focus only in the active window, so the focus checks below would fail without
    // this wait.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    typing->setFocus();
    QTRY_VERIFY(typing->hasFocus());

    ExportOutcome outcome;
    outcome.planned = outcome.exported = 5;
    ExportNotice *notice = ExportNotice::show(view, outcome, destination);
    QCOMPARE(notice->parentWidget(), view);
    QVERIFY(notice->isVisible());
    // indexOf gives -1 for a widget the layout doesn't manage.
    QCOMPARE(layout->indexOf(notice), -1);
    QVERIFY(view->rect().contains(notice->geometry()));
    QTRY_VERIFY(typing->hasFocus());
    QCOMPARE(notice->focusPolicy(), Qt::NoFocus);
    const QList<QPushButton *> buttons = notice->findChildren<QPushButton *>();
    QCOMPARE(buttons.size(), openFolder ? 1 : 0);
    for (const QPushButton *button : buttons) {
        QCOMPARE(button->text(), QStringLiteral("Open Folder"));
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    }
    view->resize(300, 200);
    // No events are processed after the resize, so the notice must already fit when resize()
    // returns.
    QVERIFY(view->rect().contains(notice->geometry()));
}

void TestExportNotice::newerNoticeReplacesOlderAndGoesByItself()
{
    QWidget view;
    view.resize(400, 200);
    view.show();
    ExportOutcome outcome;
    outcome.planned = outcome.exported = 5;
    ExportNotice::show(&view, outcome, QDir::tempPath());
    // planned stays 5, which gives "2 of 5" below.
    outcome.exported = 2;
    outcome.cancelled = true;
    ExportNotice::show(&view, outcome, QDir::tempPath());
    const QList<ExportNotice *> notices = view.findChildren<ExportNotice *>();
    // Counted straight after the second show, before the event loop runs: an older notice merely
    // queued for deletion would still be a child and make this 2.
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices[0]->text(), QStringLiteral("Export cancelled: 2 of 5 designs exported"));
    // Polls while processing events and stops once the notice is gone; four lifetimes is only the
    // upper limit for slow machines.
    QTRY_VERIFY_WITH_TIMEOUT(view.findChildren<ExportNotice *>().isEmpty(),
                             4 * ExportNotice::Lifetime);
}

QTEST_MAIN(TestExportNotice)
#include "tst_exportnotice.moc"
