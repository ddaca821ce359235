// The window's store argument: the forms a file manager's "open with" passes, a path that holds
// no store, the store opened last when none is named or beside the program, and the store
// chooser that asks for one when none is found: what it takes and what it refuses.

#include "mainwindow.h"
#include "recentstores.h"
#include "storeargument.h"
#include "storechooser.h"
#include "storewriter.h"
#include "velkview.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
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
    void chooserTakesOnlyAReadableStore_data();
    void chooserTakesOnlyAReadableStore();
    void openRecentOpensAStoreOpenedBefore();

private:
    QString besideExecutable() const;

    QTemporaryDir settings;
    QTemporaryDir store;
};

void TestStoreArgument::initTestCase()
{
    QVERIFY(settings.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    QVERIFY(store.isValid());
    StoreWriter writer;
    writer.addDesign("Kitchens", "Galley", "Compact", {{0, 1, 2, 3, 4, 5, 0}});
    QVERIFY(writer.writeTo(store.path()));
}

void TestStoreArgument::cleanup()
{
    QDir(besideExecutable()).removeRecursively();
    QFile::remove(settings.filePath(QStringLiteral("velk/velk-extractor.conf")));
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
    QTest::addColumn<QString>("remembered"); // STORE: the fixture's folder
    QTest::addColumn<QString>("opened");     // BESIDE: save/ beside the program; empty: none

    QTest::newRow("nothing anywhere") << false << false << ""
                                      << "";
    QTest::newRow("a store beside the program") << true << false << "STORE"
                                                << "BESIDE";
    QTest::newRow("a store named") << false << true << ""
                                   << "STORE";
    QTest::newRow("the store opened last") << false << false << "STORE"
                                           << "STORE";
    QTest::newRow("the store opened last, gone") << false << false << "STORE/gone"
                                                 << "";
}

void TestStoreArgument::askedOnlyWhenNoStoreIsFound()
{
    QFETCH(bool, storeBesideExecutable);
    QFETCH(bool, argumentGiven);
    QFETCH(QString, remembered);
    QFETCH(QString, opened);
    remembered.replace(QStringLiteral("STORE"), store.path());
    opened.replace(QStringLiteral("STORE"), store.path());
    opened.replace(QStringLiteral("BESIDE"), besideExecutable());

    if (storeBesideExecutable) {
        StoreWriter writer;
        writer.addDesign("G", "S", "D", {});
        QVERIFY(writer.writeTo(besideExecutable()));
    }
    if (!remembered.isEmpty())
        RecentStores::remember(remembered);
    QStringList arguments{QStringLiteral("velk-extractor")};
    if (argumentGiven)
        arguments.append(store.path());
    const StoreArgument parsed(arguments);
    QCOMPARE(parsed.folder(), opened);
    QCOMPARE(parsed.shouldAskForStore(), opened.isEmpty());

    // As the program starts: the window shown, then asked for a store when there is none.
    MainWindow window(parsed.folder());
    window.show();
    if (parsed.shouldAskForStore())
        window.askForStore();
    QCOMPARE(window.findChildren<QFileDialog *>().size(), opened.isEmpty() ? 1 : 0);
    const VELKView *catalogue = window.findChild<VELKView *>();
    QCOMPARE(catalogue->placeholder().contains(QStringLiteral("Ctrl+O")), opened.isEmpty());
}

// The chooser does not block, starts at home without a store, and the store chosen is opened
// and remembered.
void TestStoreArgument::dialogOpensTheChosenStore()
{
    MainWindow window(QString{});
    window.show();
    QCOMPARE(window.findChild<VELKView *>()->topLevelItemCount(), 0);
    window.askForStore(); // returns at once
    const QList<StoreChooser *> dialogs = window.findChildren<StoreChooser *>();
    QCOMPARE(dialogs.size(), 1);
    QVERIFY(dialogs[0]->isVisible());
    QCOMPARE(QDir(dialogs[0]->directory()).canonicalPath(), QDir::home().canonicalPath());
    window.askForStore(); // the same chooser again
    QCOMPARE(window.findChildren<StoreChooser *>().size(), 1);
    emit dialogs[0]->storeChosen(store.path());
    QCOMPARE(window.findChild<VELKView *>()->topLevelItemCount(), 1);
    QCOMPARE(RecentStores::last(), store.path());
}

void TestStoreArgument::chooserTakesOnlyAReadableStore_data()
{
    QTest::addColumn<QString>("chosen");  // STORE: the fixture's folder; EMPTY: a folder without
    QTest::addColumn<QString>("refusal"); // empty: taken

    QTest::newRow("the folder") << "STORE"
                                << "";
    QTest::newRow("its index") << "STORE/designs.idx"
                               << "";
    QTest::newRow("its data file") << "STORE/designs.bin"
                                   << "";
    QTest::newRow("a folder without a store") << "EMPTY"
                                              << "EMPTY/designs.idx";
    QTest::newRow("an index without its data file") << "HALF/designs.idx"
                                                    << "HALF/designs.bin";
}

// A store taken is opened; a refusal names the file that cannot be read, over the chooser,
// which stays open, and the catalogue keeps the store it showed.
void TestStoreArgument::chooserTakesOnlyAReadableStore()
{
    QFETCH(QString, chosen);
    QFETCH(QString, refusal);
    const QTemporaryDir others;
    QVERIFY(QDir().mkpath(others.filePath(QStringLiteral("EMPTY"))));
    QVERIFY(QDir().mkpath(others.filePath(QStringLiteral("HALF"))));
    QVERIFY(QFile::copy(store.filePath(QStringLiteral("designs.idx")),
                        others.filePath(QStringLiteral("HALF/designs.idx"))));
    for (QString *path : {&chosen, &refusal}) {
        path->replace(QStringLiteral("STORE"), store.path());
        if (path->startsWith(QStringLiteral("EMPTY")) || path->startsWith(QStringLiteral("HALF")))
            *path = others.filePath(*path);
    }
    StoreWriter before;
    before.addDesign("Before", "S", "D", {});
    QVERIFY(before.writeTo(others.filePath(QStringLiteral("before"))));

    MainWindow window(others.filePath(QStringLiteral("before")));
    window.show();
    window.askForStore();
    auto *chooser = window.findChild<StoreChooser *>();
    QVERIFY(chooser);
    chooser->selectFile(chosen);
    chooser->accept();
    const auto *catalogue = window.findChild<VELKView *>();
    if (refusal.isEmpty()) {
        QTRY_VERIFY(!window.findChild<StoreChooser *>());
        QCOMPARE(catalogue->topLevelItem(0)->text(0), QStringLiteral("Kitchens"));
        return;
    }
    auto *message = chooser->findChild<QMessageBox *>();
    QVERIFY(message);
    QVERIFY2(message->informativeText().contains(refusal), qPrintable(message->informativeText()));
    QVERIFY(chooser->isVisible());
    QCOMPARE(catalogue->topLevelItem(0)->text(0), QStringLiteral("Before"));
}

// The catalogue's context menu offers the stores opened before, newest first, by folder.
void TestStoreArgument::openRecentOpensAStoreOpenedBefore()
{
    const QTemporaryDir other;
    StoreWriter writer;
    writer.addDesign("Other", "S", "D", {});
    QVERIFY(writer.writeTo(other.path()));
    RecentStores::remember(other.path());

    MainWindow window(store.path());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *catalogue = window.findChild<VELKView *>();
    catalogue->setFocus();
    QTest::keyClick(catalogue, Qt::Key_F10, Qt::ShiftModifier);
    QMenu *menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
    QMenu *recent = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text() == QLatin1String("Open Recent"))
            recent = action->menu();
    }
    QVERIFY(recent);
    menu->close();
    emit recent->aboutToShow();
    QStringList offered;
    for (const QAction *action : recent->actions())
        offered.append(action->text());
    QCOMPARE(offered, (QStringList{store.path(), other.path()}));
    recent->actions().at(1)->trigger();
    QCOMPARE(catalogue->topLevelItem(0)->text(0), QStringLiteral("Other"));
}

QTEST_MAIN(TestStoreArgument)
#include "tst_storeargument.moc"
