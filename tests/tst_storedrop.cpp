// A store dropped on the catalogue: its folder or either file, as a file manager offers it,
// opens it; anything else is refused and the store shown stays.

#include "mainwindow.h"
#include "storewriter.h"
#include "velkview.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

class TestStoreDrop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void drops_data();
    void drops();

private:
    QTemporaryDir settings;
    QTemporaryDir folders;
};

void TestStoreDrop::initTestCase()
{
    QVERIFY(settings.isValid());
    // Set before the first window is made, so that settings are kept in the temporary folder and
    // not in the user's own configuration.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    for (const char *group : {"Shown", "Dropped"}) {
        StoreWriter writer;
        // The group bears its folder's name, so the text of the first top-level item tells which
        // of the two stores is shown.
        writer.addDesign(group, "S", "D", {{0, 1, 2, 3, 4, 5, 0}});
        QVERIFY(writer.writeTo(folders.filePath(QString::fromLatin1(group))));
    }
    QVERIFY(QDir(folders.path()).mkdir(QStringLiteral("empty")));
}

void TestStoreDrop::drops_data()
{
    QTest::addColumn<QStringList>("dropped"); // relative to the test's folders
    QTest::addColumn<QString>("shown");       // the group the catalogue shows after

    QTest::newRow("the store's folder") << QStringList{"Dropped"} << "Dropped";
    QTest::newRow("its index") << QStringList{"Dropped/designs.idx"} << "Dropped";
    QTest::newRow("its data file") << QStringList{"Dropped/designs.bin"} << "Dropped";
    QTest::newRow("a folder without a store") << QStringList{"empty"} << "Shown";
    // Each folder alone holds a readable store; it is the pair that must be refused.
    QTest::newRow("two stores") << QStringList{"Dropped", "Shown"} << "Shown";
}

void TestStoreDrop::drops()
{
    QFETCH(QStringList, dropped);
    QFETCH(QString, shown);

    MainWindow window(folders.filePath(QStringLiteral("Shown")));
    window.show();
    auto *catalogue = window.findChild<VELKView *>();
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &path : dropped)
        urls.append(QUrl::fromLocalFile(folders.filePath(path)));
    // The events below only point to this data, so it has to outlive both of them.
    data.setUrls(urls);
    // A scroll area gets its drag and drop events through the viewport, so both are sent there, at
    // a point inside it.
    const QPoint at = catalogue->viewport()->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(catalogue->viewport(), &enter);
    QCOMPARE(enter.isAccepted(), shown == QLatin1String("Dropped"));
    // Sent even when the enter event was refused, which a real drag would not do: the drop itself
    // must also leave Shown in place for an empty folder or two stores.
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(catalogue->viewport(), &drop);
    QCOMPARE(catalogue->topLevelItem(0)->text(0), shown);
}

QTEST_MAIN(TestStoreDrop)
#include "tst_storedrop.moc"
