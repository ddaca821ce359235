// What a screen reader learns of the window: both views named after what they hold and
// described, the catalogue first in the tab order, and every action of each view's context
// menu with its shortcut shown.

#include "dirview.h"
#include "mainwindow.h"
#include "storewriter.h"
#include "velkview.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

// Builds real main windows over a one-design store and reads them as assistive technology does,
// through Qt's accessible interfaces and the keyboard. The settings folder and the store are
// prepared once, before the tests, and shared by them, while each test makes its own windows. One
// test checks names and descriptions, one the order of the views, and one, run once per view,
// opens the context menu and walks its actions.
class TestWindowAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void viewsSayWhatTheyHold();
    void catalogueComesFirst();
    void everyActionShowsItsShortcut_data();
    void everyActionShowsItsShortcut();

private:
    QTemporaryDir settings;
    QTemporaryDir store;
};

void TestWindowAccessibility::initTestCase()
{
    QVERIFY(settings.isValid());
    // Set before a window exists, so that settings kept under the configuration folder go to the
    // temporary one and the user's own neither sway the test nor change.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    StoreWriter writer;
    writer.addDesign("G", "S", "D", {{0, 1, 2, 3, 4, 5, 0}});
    QVERIFY(writer.writeTo(store.filePath(QStringLiteral("save"))));
}

void TestWindowAccessibility::viewsSayWhatTheyHold()
{
    MainWindow window(store.filePath(QStringLiteral("save")));
    window.show();
    QAccessibleInterface *catalogue = QAccessible::queryAccessibleInterface(
        window.findChild<VELKView *>());
    QAccessibleInterface *folders = QAccessible::queryAccessibleInterface(
        window.findChild<DirView *>());
    // A view that is not found gives a null interface; stopping here keeps the calls below from
    // dereferencing it.
    QVERIFY(catalogue && folders);
    QCOMPARE(catalogue->text(QAccessible::Name),
             QStringLiteral("Designs in %1").arg(store.filePath(QStringLiteral("save"))));
    QCOMPARE(folders->text(QAccessible::Name), QStringLiteral("Folders to export into"));
    QVERIFY(!catalogue->text(QAccessible::Description).isEmpty());
    QVERIFY(!folders->text(QAccessible::Description).isEmpty());

    // The braces matter: with QString() in their place this line would declare a function, not a
    // window.
    MainWindow empty(QString{});
    QCOMPARE(QAccessible::queryAccessibleInterface(empty.findChild<VELKView *>())
                 ->text(QAccessible::Name),
             QStringLiteral("Designs: no store open"));
}

// The accessible views of the tree under interface, in the order a screen reader meets them.
void collectViews(QAccessibleInterface *interface, QStringList &names)
{
    if (!interface)
        return;
    if (interface->role() == QAccessible::Tree) {
        names.append(interface->text(QAccessible::Name));
        // A tree ends the descent, so its rows and cells are not walked and each view adds one
        // name.
        return;
    }
    for (int i = 0; i < interface->childCount(); ++i)
        collectViews(interface->child(i), names);
}

void TestWindowAccessibility::catalogueComesFirst()
{
    MainWindow window(store.filePath(QStringLiteral("save")));
    window.show();
    QStringList views;
    collectViews(QAccessible::queryAccessibleInterface(&window), views);
    // Comparing the whole list checks the order and also that the window holds no third tree.
    QCOMPARE(
        views,
        (QStringList{QStringLiteral("Designs in %1").arg(store.filePath(QStringLiteral("save"))),
                     QStringLiteral("Folders to export into")}));
    // A window has keyboard focus only while active; before that focusWidget() may be null and the
    // Tab key would have no receiver.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(QApplication::focusWidget(), window.findChild<VELKView *>());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window.findChild<DirView *>());
}

void TestWindowAccessibility::everyActionShowsItsShortcut_data()
{
    QTest::addColumn<bool>("catalogue");
    QTest::newRow("the catalogue") << true;
    QTest::newRow("the folder tree") << false;
}

void TestWindowAccessibility::everyActionShowsItsShortcut()
{
    QFETCH(bool, catalogue);
    MainWindow window(store.filePath(QStringLiteral("save")));
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QWidget *view = catalogue ? static_cast<QWidget *>(window.findChild<VELKView *>())
                              : static_cast<QWidget *>(window.findChild<DirView *>());
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier);
    QMenu *menu = nullptr;
    // The assignment sits inside the macro so that each retry looks again for the popup; the cast
    // leaves null, and the wait goes on, while none is open.
    QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
    int withShortcut = 0;
    for (const QAction *action : menu->actions()) {
        // Separators and entries that open a submenu trigger nothing themselves, so no shortcut is
        // asked of them.
        if (action->isSeparator() || action->menu())
            continue;
        QVERIFY2(!action->shortcut().isEmpty(), qPrintable(action->text()));
        QVERIFY2(action->isShortcutVisibleInContextMenu(), qPrintable(action->text()));
        ++withShortcut;
    }
    // Without this count, a menu with no plain actions would pass the loop unchecked.
    QVERIFY(withShortcut >= 2);
    menu->close();
}

QTEST_MAIN(TestWindowAccessibility)
#include "tst_windowaccessibility.moc"
