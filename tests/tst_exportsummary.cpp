// What velk-export says of an export as a whole: the line at its end, and the failures of
// one reason past the first ten, counted.

#include "exportsummary.h"
#include "failuredigest.h"

#include <QTest>

// Runs ExportSummary::line and FailureDigest on tables of cases, with no GUI. Qt Test calls each
// slot once for every row that its _data slot adds, and QFETCH finds the values by column name and
// type, so the two slots must agree on both. Each row builds its own summary or digest, so none
// depends on what an earlier one counted.
class TestExportSummary : public QObject
{
    Q_OBJECT

private slots:
    void summaryLine_data();
    void summaryLine();
    void digest_data();
    void digest();
};

void TestExportSummary::summaryLine_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("exported");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<int>("skipped");
    QTest::addColumn<int>("failed");
    QTest::addColumn<qint64>("milliseconds");
    QTest::addColumn<QString>("line");

    // Units are decimal: 1,200,000,000 bytes give 1.2 GB, where units of 1024 would give 1.1. With
    // nothing skipped or failed the line ends after the time, without a semicolon.
    QTest::newRow("everything") << "en_US" << 220000 << qint64(1200000000) << 0 << 0 << qint64(3400)
                                << "Exported 220,000 designs (1.2 GB) to out in 3.4 s";
    // The singular "design" is for a count of exactly 1; 20 ms rounds down to 0.0 s.
    QTest::newRow("one design") << "en_US" << 1 << qint64(532) << 0 << 0 << qint64(20)
                                << "Exported 1 design (532 bytes) to out in 0.0 s";
    // 1250 ms lies halfway between 1.2 and 1.3 s and must round up. The zero count of skipped
    // designs is left out, not written as "0 skipped".
    QTest::newRow("failures") << "en_US" << 9085 << qint64(4000000) << 0 << 10925 << qint64(1250)
                              << "Exported 9,085 designs (4.0 MB) to out in 1.3 s; 10,925 failed";
    QTest::newRow("skipped and failed")
        << "en_US" << 3 << qint64(3000) << 2 << 1 << qint64(100)
        << "Exported 3 designs (3.0 kB) to out in 0.1 s; 2 skipped, 1 failed";
    // Only the separators follow the locale; the words and the unit stay as they are.
    QTest::newRow("grouped as the locale does")
        << "de_DE" << 220000 << qint64(1200000000) << 0 << 1500 << qint64(3400)
        << "Exported 220.000 designs (1,2 GB) to out in 3,4 s; 1.500 failed";
}

void TestExportSummary::summaryLine()
{
    QFETCH(QString, locale);
    QFETCH(int, exported);
    QFETCH(qint64, bytes);
    QFETCH(int, skipped);
    QFETCH(int, failed);
    QFETCH(qint64, milliseconds);
    QFETCH(QString, line);

    ExportSummary summary;
    summary.exported = exported;
    summary.bytes = bytes;
    summary.skipped = skipped;
    summary.failed = failed;
    summary.folder = QStringLiteral("out");
    summary.milliseconds = milliseconds;
    // The locale is passed in, so the result does not hang on the machine's own settings.
    QCOMPARE(summary.line(QLocale(locale)), line);
}

void TestExportSummary::digest_data()
{
    QTest::addColumn<QStringList>("reasons"); // of the failures, in order
    QTest::addColumn<int>("linesPerReason");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QStringList>("remainder");

    QTest::newRow("ten of one reason") << QStringList(10, "full") << 10 << 10 << QStringList();
    QTest::newRow("eleven of one reason")
        << QStringList(11, "full") << 10 << 10 << QStringList{"… and 1 more: full"};
    QTest::newRow("thousands, grouped")
        << QStringList(10925, "full") << 10 << 10 << QStringList{"… and 10,915 more: full"};
    // The count belongs to the reason, not to a run of equal ones: "denied" comes 12 + 3 = 15
    // times, so 10 are shown and 5 remain, although "full" comes between.
    QTest::newRow("each reason its own ten, in order of first occurrence")
        << QStringList(12, "denied") + QStringList(20, "full") + QStringList(3, "denied") << 10
        << 20 << QStringList{"… and 5 more: denied", "… and 10 more: full"};
    // A limit of 0 means no limit, so all 25 are shown and nothing remains to be counted.
    QTest::newRow("every line") << QStringList(25, "full") << 0 << 25 << QStringList();
}

void TestExportSummary::digest()
{
    QFETCH(QStringList, reasons);
    QFETCH(int, linesPerReason);
    QFETCH(int, shown);
    QFETCH(QStringList, remainder);

    // remainder() is given no locale, so the default is fixed for the comma in "10,915". It stays
    // set for the whole process.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    FailureDigest digest(linesPerReason);
    int lines = 0;
    for (const QString &reason : reasons)
        lines += digest.show(reason) ? 1 : 0;
    // Counts the calls for which show() returned true, that is, the failures that get a line of
    // their own.
    QCOMPARE(lines, shown);
    QCOMPARE(digest.remainder(), remainder);
}

QTEST_GUILESS_MAIN(TestExportSummary)
#include "tst_exportsummary.moc"
