/*
 * Checks a freshly built main window from outside: its widget hierarchy, title, first size, the
 * groups it loads, and how closing it ends the event loop. Each test builds its own MainWindow on
 * the stack, where needed after arranging what the constructor will see: a translator, an
 * application style sheet, or store folders on disk. These act on the whole process, so cleanup()
 * undoes the folder and style sheet changes after every test and data row, while title() takes its
 * translator out itself. The settings folder is redirected once, before the first window exists.
 */
#include "dirview.h"
#include "mainwindow.h"
#include "storewriter.h"
#include "velkview.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPointer>
#include <QSignalSpy>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTranslator>

namespace {

// Translates every text, so that anything passed through translation shows.
class EverythingTranslator : public QTranslator
{
public:
    QString translate(const char *, const char *sourceText, const char *, int) const override
    {
        return QStringLiteral("Übersetzt ") + QLatin1String(sourceText);
    }
    // An unloaded QTranslator reports itself empty, and installTranslator() returns false for an
    // empty one without announcing a language change.
    bool isEmpty() const override { return false; }
};

// Gives the run-time class, so a wrong subclass is caught where a cast to the base would pass.
// Null yields "(none)", which fails a comparison instead of crashing.
QByteArray className(const QObject *object)
{
    return object ? QByteArray(object->metaObject()->className()) : QByteArray("(none)");
}

QStringList groupNames(const QTreeWidget *view)
{
    QStringList names;
    for (int i = 0; i < view->topLevelItemCount(); ++i)
        names << view->topLevelItem(i)->text(0);
    return names;
}

// readsIndexBesideExecutable() fills this folder and cleanup() deletes it with all its contents,
// so nothing worth keeping may lie under that name beside the test binary.
QString saveBesideExecutable()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/save");
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void widgetTree();
    void title_data();
    void title();
    void firstSize_data();
    void firstSize();
    void readsIndexBesideExecutable_data();
    void readsIndexBesideExecutable();
    void closingTheWindowEndsTheLoopWithZero();

private:
    // Taken when the test object is built, before a test changes the working directory.
    QString startDirectory = QDir::currentPath();
    // The window remembers where it was: a first start has nothing remembered.
    QTemporaryDir settings;
};

void TestMainWindow::initTestCase()
{
    QVERIFY(settings.isValid());
    // Must come before the first window: on Linux, Qt takes its settings location from this
    // variable.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
}

void TestMainWindow::cleanup()
{
    // The temporary working folder of readsIndexBesideExecutable() is already deleted when this
    // runs, so the process is moved back to one that exists.
    QDir::setCurrent(startDirectory);
    QDir(saveBesideExecutable()).removeRecursively();
    qApp->setStyleSheet(QString());
}

void TestMainWindow::widgetTree()
{
    MainWindow window;
    QCOMPARE(window.objectName(), QStringLiteral("MainWindow"));
    QCOMPARE(className(&window), QByteArray("MainWindow"));

    QWidget *central = window.centralWidget();
    QVERIFY(central);
    QCOMPARE(central->objectName(), QStringLiteral("centralWidget"));
    QCOMPARE(className(central), QByteArray("QWidget"));
    QCOMPARE(central->parent(), &window);
    QCOMPARE(central->windowType(), Qt::Widget);

    auto *layout = qobject_cast<QHBoxLayout *>(central->layout());
    QVERIFY(layout);
    QCOMPARE(layout->objectName(), QStringLiteral("hboxLayout"));
    QCOMPARE(layout->spacing(), 6);
    QCOMPARE(layout->contentsMargins(), QMargins(8, 8, 8, 8));
    QCOMPARE(layout->count(), 1);
    QCOMPARE(layout->stretch(0), 0);
    QCOMPARE(layout->itemAt(0)->alignment(), Qt::Alignment());

    auto *splitter = qobject_cast<QSplitter *>(layout->itemAt(0)->widget());
    QVERIFY(splitter);
    QCOMPARE(splitter->objectName(), QStringLiteral("splitter"));
    QCOMPARE(className(splitter), QByteArray("QSplitter"));
    QCOMPARE(splitter->parent(), central);
    QCOMPARE(splitter->orientation(), Qt::Horizontal);

    QCOMPARE(splitter->count(), 2);
    QWidget *left = splitter->widget(0);
    QWidget *right = splitter->widget(1);
    QCOMPARE(left->objectName(), QStringLiteral("velkView"));
    QCOMPARE(className(left), QByteArray("VELKView"));
    QCOMPARE(left->parent(), splitter);
    QCOMPARE(right->objectName(), QStringLiteral("dirView"));
    QCOMPARE(className(right), QByteArray("DirView"));
    QCOMPARE(right->parent(), splitter);

    // The class name was just compared, so this cast does not yield null.
    auto *dirView = qobject_cast<DirView *>(right);
    // The qualified call reaches the base class's model() even if DirView declares a member of
    // that name.
    QCOMPARE(className(dirView->QTreeView::model()), QByteArray("DirModel"));
    QCOMPARE(dirView->QTreeView::model()->parent(), dirView);

    // Nothing else: no bars, docks or icon.
    QVERIFY(!window.findChild<QMenuBar *>());
    // findChild() only looks, whereas QMainWindow's statusBar() and menuBar() would create the bar
    // they are asked for.
    QVERIFY(!window.findChild<QStatusBar *>());
    QVERIFY(!window.findChild<QToolBar *>());
    QVERIFY(!window.findChild<QDockWidget *>());
    QVERIFY(window.windowIcon().isNull());
}

void TestMainWindow::title_data()
{
    QTest::addColumn<bool>("translated");
    QTest::newRow("no translator") << false;
    QTest::newRow("every text translated") << true;
}

void TestMainWindow::title()
{
    QFETCH(bool, translated);

    EverythingTranslator translator;
    if (translated)
        QCoreApplication::installTranslator(&translator);
    MainWindow window;
    // The translator covers only the constructor. A title passed through tr() there would read
    // "Übersetzt VELK Extractor" at the comparison below.
    QCoreApplication::removeTranslator(&translator);

    QCOMPARE(window.windowTitle(), QStringLiteral("VELK Extractor"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), QStringLiteral("VELK Extractor"));
}

// The first size is 430 by 415, except where the window may not be that small: there it takes
// its minimum, and the other dimension keeps its own.
void TestMainWindow::firstSize_data()
{
    QTest::addColumn<QString>("styleSheet");
    QTest::addColumn<QSize>("size");
    QTest::newRow("small minimum") << QString() << QSize(430, 415);
    QTest::newRow("wider minimum") << "QMainWindow { min-width: 700px }" << QSize(700, 415);
    QTest::newRow("taller minimum") << "QMainWindow { min-height: 500px }" << QSize(430, 500);
}

void TestMainWindow::firstSize()
{
    QFETCH(QString, styleSheet);
    QFETCH(QSize, size);

    // Set before the window is built, because the size is checked straight after construction and
    // again once shown.
    qApp->setStyleSheet(styleSheet);
    MainWindow window;
    QCOMPARE(window.size(), size);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.size(), size);
}

void TestMainWindow::readsIndexBesideExecutable_data()
{
    QTest::addColumn<bool>("storeBesideExecutable");
    QTest::addColumn<QStringList>("groups");
    QTest::newRow("store beside the executable") << true << QStringList{"Beside", "Executable"};
    QTest::newRow("store in the working directory only") << false << QStringList();
}

void TestMainWindow::readsIndexBesideExecutable()
{
    QFETCH(bool, storeBesideExecutable);
    QFETCH(QStringList, groups);

    // A store in the working directory's save folder, which must never be read.
    QTemporaryDir working;
    StoreWriter workingStore;
    workingStore.addIndexRecord("Working", "Directory", "wrong", 0, 1);
    QVERIFY(workingStore.writeTo(working.filePath(QStringLiteral("save"))));
    QVERIFY(QDir::setCurrent(working.path()));

    // Clears what an interrupted earlier run may have left, since cleanup() would not have run
    // then; the second row needs the folder absent.
    QDir(saveBesideExecutable()).removeRecursively();
    if (storeBesideExecutable) {
        StoreWriter store;
        store.addIndexRecord("Beside", "S", "a", 0, 1);
        store.addIndexRecord("Executable", "S", "b", 24, 1);
        QVERIFY(store.writeTo(saveBesideExecutable()));
    }

    MainWindow window;
    // Loaded by the constructor, before the window is shown.
    auto *velkView = window.findChild<VELKView *>(QStringLiteral("velkView"));
    QVERIFY(velkView);
    // In the second row the list must be empty; reading the working directory's store would show
    // "Working".
    QCOMPARE(groupNames(velkView), groups);
}

void TestMainWindow::closingTheWindowEndsTheLoopWithZero()
{
    MainWindow window;
    // Becomes null if closing deletes the window, which must outlive the loop because it lives on
    // the stack.
    const QPointer<MainWindow> alive(&window);
    const QMetaObject::Connection quitOnClose = connect(qApp, &QApplication::lastWindowClosed, qApp,
                                                        &QApplication::quit);
    QSignalSpy lastWindowClosed(qApp, &QApplication::lastWindowClosed);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The zero timer fires once events are processed again, so the close happens inside exec()
    // rather than before it.
    QTimer::singleShot(0, &window, &QWidget::close);
    // Should the loop not end, it fails rather than hangs.
    QTimer guard;
    guard.setSingleShot(true);
    // Status 1 then trips the comparison with 0 below.
    connect(&guard, &QTimer::timeout, qApp, [] { qApp->exit(1); });
    guard.start(10000);
    const int status = qApp->exec();
    // Done before the comparisons, each of which returns from the test when it fails, so that the
    // connection does not act in other tests.
    disconnect(quitOnClose);

    QCOMPARE(status, 0);
    QCOMPARE(lastWindowClosed.count(), 1);
    QVERIFY(alive);
    QVERIFY(!window.isVisible());
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
