// The stores remembered for Open Recent and the next start: newest first, five at most, each
// once, and only those still there.

#include "recentstores.h"
#include "storewriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestRecentStores : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void newestFirstFiveAtMost();
    void goneStoresAreLeftOut();

private:
    QString store(int number) const;

    QTemporaryDir settings;
    QTemporaryDir stores;
};

void TestRecentStores::initTestCase()
{
    QVERIFY(settings.isValid());
    QVERIFY(stores.isValid());
    // Set before the first remember(), so that the list is kept in the temporary folder and not in
    // the user's settings.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    // The stores really exist on disk, because folders that are gone are not listed.
    for (int number = 1; number <= 7; ++number) {
        StoreWriter writer;
        writer.addDesign("G", "S", "D", {});
        QVERIFY(writer.writeTo(store(number)));
    }
}

QString TestRecentStores::store(int number) const
{
    return stores.filePath(QString::number(number));
}

void TestRecentStores::newestFirstFiveAtMost()
{
    // After 1 to 6 the list is 6 5 4 3 2, store 1 having dropped off. Remembering 2 again moves it
    // to the front, and 7 then pushes out 3, leaving 7 2 6 5 4.
    for (int number : {1, 2, 3, 4, 5, 6, 2, 7})
        RecentStores::remember(store(number));
    QCOMPARE(RecentStores::folders(),
             (QStringList{store(7), store(2), store(6), store(5), store(4)}));
    QCOMPARE(RecentStores::last(), store(7));
}

void TestRecentStores::goneStoresAreLeftOut()
{
    RecentStores::remember(store(1));
    RecentStores::remember(store(3));
    // Store 3 is the newest when it goes, so last() has to fall back to store 1.
    QVERIFY(QDir(store(3)).removeRecursively());
    QCOMPARE(RecentStores::last(), store(1));
    QVERIFY(!RecentStores::folders().contains(store(3)));
}

QTEST_MAIN(TestRecentStores)
#include "tst_recentstores.moc"
