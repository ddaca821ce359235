// The one warning after an export that did not export everything: it fits the screen whatever
// the names are, and an export that found the store changed says so in one sentence.

#include "exportoutcome.h"
#include "exportwarning.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

#include <memory>

namespace {

// Puts the warning up over a real window and reads back its size and texts. Both tests fill an
// ExportOutcome by hand and pass it to shownWarning, which finds the message box among the
// window's children and returns it once it is exposed, or null if there is none or it does not
// appear in time. Callers must check for null before reading the box.
QMessageBox *shownWarning(QWidget &window, const ExportOutcome &outcome)
{
    // show() has to return while the box is still open, or the search below would not be reached
    // in time to find it.
    ExportWarning::show(&window, outcome);
    auto *box = window.findChild<QMessageBox *>();
    return box && QTest::qWaitForWindowExposed(box) ? box : nullptr;
}

} // namespace

class TestExportWarning : public QObject
{
    Q_OBJECT

private slots:
    void fitsTheScreen_data();
    void fitsTheScreen();
    void storeChanged_data();
    void storeChanged();
};

void TestExportWarning::fitsTheScreen_data()
{
    QTest::addColumn<qsizetype>("nameLength");
    // This is the longest name still given whole; the next row is far past that limit and must be
    // shortened.
    QTest::newRow("names of 32,767 characters") << qsizetype(32767);
    QTest::newRow("names of a million characters") << qsizetype(1000000);
}

// Every name and reason stays in the details; a name longer than the rename editor allows is
// given there by its two ends.
void TestExportWarning::fitsTheScreen()
{
    QFETCH(qsizetype, nameLength);

    QWidget window;
    window.show();
    ExportOutcome outcome;
    for (int i = 0; i < 5; ++i) {
        // The digit makes up the full length, and letter and digit differ by item, so both ends of
        // a shortened name can be recognised. Items 0, 2 and 4 get the symbolic link reason, 1 and
        // 3 the other, hence the counts 3 and 2 below.
        outcome.failures.append({QString(nameLength - 1, QChar(u'a' + i)) + QString::number(i),
                                 i % 2 ? QStringLiteral("No space left on device")
                                       : QStringLiteral("is a symbolic link")});
    }
    // Declared after the window, so the box is deleted first and takes itself off the window's
    // list of children; the window then does not delete it again.
    const std::unique_ptr<QMessageBox> box(shownWarning(window, outcome));
    QVERIFY(box);

    const QRect screen = window.screen()->availableGeometry();
    QVERIFY2(box->frameGeometry().height() <= screen.height(),
             qPrintable(QStringLiteral("%1 px tall").arg(box->frameGeometry().height())));
    // The size hint is checked as well as the frame, because a window can be held to the screen's
    // size while its contents ask for more.
    QVERIFY(box->sizeHint().height() <= screen.height());
    QVERIFY(box->sizeHint().width() <= screen.width());
    QCOMPARE(box->informativeText(),
             QStringLiteral("3 items: is a symbolic link\n2 items: No space left on device"));
    // One line for each failure, in the order of the outcome, which lets details[i] be compared
    // with failures[i].
    const QStringList details = box->detailedText().split(QLatin1Char('\n'));
    QCOMPARE(details.size(), 5);
    for (int i = 0; i < 5; ++i) {
        QVERIFY(details[i].endsWith(QString::number(i) + QStringLiteral(": ")
                                    + outcome.failures[i].reason));
        QVERIFY(details[i].startsWith(QString(16, QChar(u'a' + i))));
        // U+2026, the ellipsis, marks a shortened name and must be absent from one of exactly
        // 32,767 characters.
        QCOMPARE(details[i].contains(QChar(0x2026)), nameLength > 32767);
    }
}

void TestExportWarning::storeChanged_data()
{
    QTest::addColumn<QList<ExportFailure>>("failures");
    QTest::addColumn<QString>("details");
    // With no failures at all, the storeChanged flag alone must bring up the sentence.
    QTest::newRow("found before writing") << QList<ExportFailure>() << QString();
    QTest::newRow("found under the export")
        << QList<ExportFailure>{{"Door", "the design store changed during the export"}}
        << QStringLiteral("Door: the design store changed during the export");
}

void TestExportWarning::storeChanged()
{
    QFETCH(QList<ExportFailure>, failures);
    QFETCH(QString, details);

    QWidget window;
    window.show();
    ExportOutcome outcome;
    outcome.failures = failures;
    outcome.storeChanged = true;
    const std::unique_ptr<QMessageBox> box(shownWarning(window, outcome));
    QVERIFY(box);
    QCOMPARE(box->text(),
             QStringLiteral("The design store changed since it was read; the "
                            "catalogue has been reloaded. Drag the designs again."));
    // The summary by reason stays empty even in the row with a failure, which is named in the
    // details only.
    QCOMPARE(box->informativeText(), QString());
    QCOMPARE(box->detailedText(), details);
    // A second box, such as the usual one for failures, would be counted here too.
    QCOMPARE(window.findChildren<QMessageBox *>().size(), 1);
}

QTEST_MAIN(TestExportWarning)
#include "tst_exportwarning.moc"
