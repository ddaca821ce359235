// The window's store argument: the forms a file manager's "open with" passes, a path that holds
// no store, and the folder dialog that asks for a store when none is found.

#include "mainwindow.h"
#include "storeargument.h"
#include "storewriter.h"
#include "velkview.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

class TestStoreArgument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void forms_data();
    void forms();
    void askedOnlyWhenNoStoreIsFound_data();
    void askedOnlyWhenNoStoreIsFound();
    void dialogOpensTheChosenStore();

private:
    QString besideExecutable() const;

    QTemporaryDir store;
};

void TestStoreArgument::initTestCase()
{
    QVERIFY(store.isValid());
    StoreWriter writer;
    writer.addDesign("Kitchens", "Galley", "Compact", {{0, 1, 2, 3, 4, 5, 0}});
    QVERIFY(writer.writeTo(store.path()));
}

void TestStoreArgument::cleanup()
{
    QDir(besideExecutable()).removeRecursively();
}

QString TestStoreArgument::besideExecutable() const
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/save");
}

void TestStoreArgument::forms_data()
{
    QTest::addColumn<QString>("argument"); // STORE: the fixture's folder
    QTest::addColumn<bool>("readable");

    QTest::newRow("the folder") << "STORE" << true;
    QTest::newRow("its index") << "STORE/designs.idx" << true;
    QTest::newRow("its data file") << "STORE/designs.bin" << true;
    QTest::newRow("a missing path") << "STORE/missing" << false;
    QTest::newRow("a missing index") << "STORE/missing/designs.idx" << false;
}

// Each form opens the same store; a path without one names what is missing and gives an empty
// catalogue.
void TestStoreArgument::forms()
{
    QFETCH(QString, argument);
    QFETCH(bool, readable);

    argument.replace(QStringLiteral("STORE"), store.path());
    const StoreArgument parsed({QStringLiteral("velk-extractor"), argument});
    QCOMPARE(parsed.problem().isEmpty(), readable);
    if (!readable)
        QVERIFY(parsed.problem().contains(QStringLiteral("designs.idx")));
    QVERIFY(!parsed.shouldAskForStore());
    MainWindow window(parsed.folder());
    QCOMPARE(window.findChild<VELKView *>()->topLevelItemCount(), readable ? 1 : 0);
}

void TestStoreArgument::askedOnlyWhenNoStoreIsFound_data()
{
    QTest::addColumn<bool>("storeBesideExecutable");
    QTest::addColumn<bool>("argumentGiven");
    QTest::addColumn<bool>("asked");

    QTest::newRow("nothing anywhere") << false << false << true;
    QTest::newRow("a store beside the program") << true << false << false;
    QTest::newRow("a store named") << false << true << false;
}

void TestStoreArgument::askedOnlyWhenNoStoreIsFound()
{
    QFETCH(bool, storeBesideExecutable);
    QFETCH(bool, argumentGiven);
    QFETCH(bool, asked);

    if (storeBesideExecutable) {
        StoreWriter writer;
        writer.addDesign("G", "S", "D", {});
        QVERIFY(writer.writeTo(besideExecutable()));
    }
    QStringList arguments{QStringLiteral("velk-extractor")};
    if (argumentGiven)
        arguments.append(store.path());
    const StoreArgument parsed(arguments);
    QCOMPARE(parsed.shouldAskForStore(), asked);

    // As the program starts: the window shown, then asked for a store when there is none.
    MainWindow window(parsed.folder());
    window.show();
    if (parsed.shouldAskForStore())
        window.askForStore();
    QCOMPARE(window.findChildren<QFileDialog *>().size(), asked ? 1 : 0);
}

// The dialog does not block, starts at home, and the folder chosen becomes the store.
void TestStoreArgument::dialogOpensTheChosenStore()
{
    MainWindow window(besideExecutable());
    window.show();
    QCOMPARE(window.findChild<VELKView *>()->topLevelItemCount(), 0);
    window.askForStore(); // returns at once
    const QList<QFileDialog *> dialogs = window.findChildren<QFileDialog *>();
    QCOMPARE(dialogs.size(), 1);
    QVERIFY(dialogs[0]->isVisible());
    QCOMPARE(QDir(dialogs[0]->directory()).canonicalPath(), QDir::home().canonicalPath());
    QCOMPARE(dialogs[0]->fileMode(), QFileDialog::Directory);
    emit dialogs[0]->fileSelected(store.path());
    QCOMPARE(window.findChild<VELKView *>()->topLevelItemCount(), 1);
}

QTEST_MAIN(TestStoreArgument)
#include "tst_storeargument.moc"
