// Where velk-export finds its store: --store, then VELK_STORE, then the store the window opened
// last, then save/ beside the program; and a message naming all four when there is none. Each
// place holds a store of one group named after the place, and `list` says which was read. The
// program runs from a copy of its own beside which a save/ is put or not.

#include "recentstores.h"
#include "storewriter.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestStoreSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void order_data();
    void order();

private:
    QTemporaryDir settings;
    QTemporaryDir places;
};

namespace {

bool writeStore(const QString &folder, const char *group)
{
    StoreWriter writer;
    writer.addDesign(group, "Subgroup", "Design", {{0, 1, 2, 3, 4, 5, 0}});
    return writer.writeTo(folder);
}

} // namespace

void TestStoreSearch::initTestCase()
{
    QVERIFY(settings.isValid());
    QVERIFY(places.isValid());
    // Before any setting is read: the process's settings live there from now on.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    for (const char *place : {"Flag", "Variable", "Remembered"})
        QVERIFY(writeStore(places.filePath(QString::fromLatin1(place)), place));
    QVERIFY(QDir().mkpath(places.filePath(QStringLiteral("program"))));
    QVERIFY(QFile::copy(QStringLiteral(VELK_EXPORT),
                        places.filePath(QStringLiteral("program/velk-export"))));
}

void TestStoreSearch::order_data()
{
    QTest::addColumn<bool>("flag");
    QTest::addColumn<bool>("variable");
    QTest::addColumn<bool>("remembered");
    QTest::addColumn<bool>("beside");
    QTest::addColumn<QString>("read"); // the group listed; empty: none found

    QTest::newRow("the flag before all") << true << true << true << true << "Flag";
    QTest::newRow("the variable next") << false << true << true << true << "Variable";
    QTest::newRow("the window's last next") << false << false << true << true << "Remembered";
    QTest::newRow("beside the program last") << false << false << false << true << "Beside";
    QTest::newRow("none") << false << false << false << false << "";
}

void TestStoreSearch::order()
{
    QFETCH(bool, flag);
    QFETCH(bool, variable);
    QFETCH(bool, remembered);
    QFETCH(bool, beside);
    QFETCH(QString, read);

    QFile::remove(settings.filePath(QStringLiteral("velk/velk-extractor.conf")));
    if (remembered)
        RecentStores::remember(places.filePath(QStringLiteral("Remembered")));
    const QString besideFolder = places.filePath(QStringLiteral("program/save"));
    QDir(besideFolder).removeRecursively();
    if (beside)
        QVERIFY(writeStore(besideFolder, "Beside"));

    QStringList arguments;
    if (flag)
        arguments << QStringLiteral("--store") << places.filePath(QStringLiteral("Flag"));
    arguments << QStringLiteral("list");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("VELK_STORE"));
    if (variable)
        environment.insert(QStringLiteral("VELK_STORE"),
                           places.filePath(QStringLiteral("Variable")));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(places.filePath(QStringLiteral("program/velk-export")), arguments);
    QVERIFY(process.waitForFinished(30000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString error = QString::fromUtf8(process.readAllStandardError());

    if (read.isEmpty()) {
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(out.isEmpty());
        for (const QString &place : {QStringLiteral("--store"), QStringLiteral("VELK_STORE"),
                                     QStringLiteral("window"), besideFolder})
            QVERIFY2(error.contains(place), qPrintable(error));
    } else {
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(out.split(QLatin1Char('\n')).first(), read);
    }
}

QTEST_MAIN(TestStoreSearch)
#include "tst_storesearch.moc"
