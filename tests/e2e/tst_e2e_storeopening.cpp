// Opening stores as a user does, through a real window system: the program's start (what
// StoreArgument finds, then the window, then the chooser when there is nothing), the X
// server's keyboard (XTest) in the store chooser, and a second start that finds the store
// opened last. Home and the settings are folders of the test's own.
#include "e2efixture.h"
#include "mainwindow.h"
#include "recentstores.h"
#include "storeargument.h"
#include "storechooser.h"
#include "velkview.h"
#include "xtestinput.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestStoreOpening : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void firstStartPaintsTheHint();
    void typedFolderOpensAndTheNextStartToo();
    void folderWithoutAStoreIsRefused();
    void windowComesBackAtItsSize();
    void ctrlQCloses();

private:
    // Starts as the program does without arguments; true when the window asked for a store.
    bool start();
    // Ctrl+O, and the chooser that it opens, active, with its name field ready for typing.
    StoreChooser *openChooser();
    VELKView *catalogue() const;

    QTemporaryDir settings;
    QTemporaryDir home;
    std::unique_ptr<XTestInput> input;
    std::unique_ptr<MainWindow> window;
};

void TestStoreOpening::initTestCase()
{
    const QString noInput = startInput(input);
    QVERIFY2(noInput.isEmpty(), qPrintable(noInput));
    QVERIFY(settings.isValid());
    QVERIFY(home.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    qputenv("HOME", QFile::encodeName(home.path()));
    QVERIFY(fixtureStore().writeTo(home.filePath(QStringLiteral("kitchens"))));
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("nostore")));
}

void TestStoreOpening::cleanup()
{
    window.reset();
    QFile::remove(settings.filePath(QStringLiteral("velk/velk-extractor.conf")));
}

bool TestStoreOpening::start()
{
    const StoreArgument store({QStringLiteral("velk-extractor")});
    window = std::make_unique<MainWindow>(store.folder());
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return false;
    if (store.shouldAskForStore())
        window->askForStore();
    return store.shouldAskForStore();
}

StoreChooser *TestStoreOpening::openChooser()
{
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get()))
        return nullptr;
    input->tap("o", true);
    StoreChooser *chooser = nullptr;
    if (!QTest::qWaitFor([&] {
            return (chooser = window->findChild<StoreChooser *>()) && chooser->isActiveWindow();
        }))
        return nullptr;
    auto *name = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!name || !QTest::qWaitFor([name] { return name->hasFocus(); }))
        return nullptr;
    return chooser;
}

VELKView *TestStoreOpening::catalogue() const
{
    return window->findChild<VELKView *>(QStringLiteral("velkView"));
}

// Nothing named, beside the program or remembered: the first start asks, and behind the chooser,
// and after it is cancelled, the catalogue paints how to open a store, in the window's first
// size and title.
void TestStoreOpening::firstStartPaintsTheHint()
{
    QVERIFY(start());
    QCOMPARE(window->size(), QSize(430, 415));
    QCOMPARE(window->windowTitle(), QStringLiteral("VELK Extractor"));
    StoreChooser *chooser = nullptr;
    QTRY_VERIFY((chooser = window->findChild<StoreChooser *>()) && chooser->isActiveWindow());
    input->tap("Escape");
    QTRY_VERIFY(!window->findChild<StoreChooser *>());

    QVERIFY(catalogue()->placeholder().startsWith(QStringLiteral("No design store is open.")));
    const QImage painted = catalogue()->viewport()->grab().toImage();
    bool drawn = false;
    for (int y = 0; y < painted.height() && !drawn; ++y) {
        for (int x = 0; x < painted.width() && !drawn; ++x)
            drawn = painted.pixel(x, y) != painted.pixel(0, 0);
    }
    QVERIFY2(drawn, "the empty catalogue paints nothing");
}

// Ctrl+O, a folder's name typed and Return: the store is opened, and the next start opens it
// without asking.
void TestStoreOpening::typedFolderOpensAndTheNextStartToo()
{
    QVERIFY(start());
    QTRY_VERIFY(window->findChild<StoreChooser *>());
    window->findChild<StoreChooser *>()->reject();
    QTRY_VERIFY(!window->findChild<StoreChooser *>());

    QVERIFY(openChooser());
    input->type(QStringLiteral("kitchens"));
    input->tap("Return");
    QTRY_VERIFY(!window->findChild<StoreChooser *>());
    QCOMPARE(catalogue()->topLevelItemCount(), 3);
    QCOMPARE(catalogue()->accessibleName(), QStringLiteral("Designs in ~/kitchens"));

    window->close();
    QVERIFY(!start());
    QVERIFY(!window->findChild<StoreChooser *>());
    QCOMPARE(catalogue()->topLevelItemCount(), 3);
}

// A folder without a store: the chooser says why over itself and stays; the catalogue keeps
// the store it shows.
void TestStoreOpening::folderWithoutAStoreIsRefused()
{
    RecentStores::remember(home.filePath(QStringLiteral("kitchens")));
    QVERIFY(!start());
    const StoreSnapshot shown = catalogue()->loadedStore();
    QStringList contents;
    QVERIFY(showExpanded(*window, contents));

    StoreChooser *chooser = openChooser();
    QVERIFY(chooser);
    QCOMPARE(chooser->directory().absolutePath(), home.path());
    input->type(QStringLiteral("nostore"));
    input->tap("Return");
    QMessageBox *refusal = nullptr;
    QTRY_VERIFY((refusal = chooser->findChild<QMessageBox *>()) && refusal->isActiveWindow());
    QVERIFY2(refusal->informativeText().contains(
                 home.filePath(QStringLiteral("nostore/designs.idx"))),
             qPrintable(refusal->informativeText()));
    input->tap("Return");
    QTRY_VERIFY(!chooser->findChild<QMessageBox *>());
    QVERIFY(chooser->isVisible());
    QTRY_VERIFY(chooser->isActiveWindow());
    input->tap("Escape");
    QTRY_VERIFY(!window->findChild<StoreChooser *>());

    QCOMPARE(catalogue()->loadedStore(), shown);
    QCOMPARE(catalogueContents(catalogue()), contents);
}

// Closed at one size with the splitter moved, the next start comes back so.
void TestStoreOpening::windowComesBackAtItsSize()
{
    RecentStores::remember(home.filePath(QStringLiteral("kitchens")));
    QVERIFY(!start());
    window->resize(720, 530);
    QTRY_COMPARE(window->size(), QSize(720, 530));
    auto *splitter = window->findChild<QSplitter *>();
    splitter->setSizes({250, 440});
    const QList<int> sizes = splitter->sizes();
    window->close();

    QVERIFY(!start());
    QCOMPARE(window->size(), QSize(720, 530));
    QCOMPARE(window->findChild<QSplitter *>()->sizes(), sizes);
}

// Ctrl+Q closes the window, as its close button does, which also ends a running export.
void TestStoreOpening::ctrlQCloses()
{
    RecentStores::remember(home.filePath(QStringLiteral("kitchens")));
    QVERIFY(!start());
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    input->tap("q", true);
    QTRY_VERIFY(!window->isVisible());
}

QTEST_MAIN(TestStoreOpening)
#include "tst_e2e_storeopening.moc"
