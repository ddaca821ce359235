/*
 * Sends key events to a catalogue view over a small store, then reads back the find field's count
 * label, the current item and the selection. Before each test init() writes the four designs
 * again, loads them into a new view and gives it the focus, and cleanup() destroys that view. The
 * folder is shared by the tests and one of them leaves a larger store in it, so the rewriting
 * keeps them independent. The field exists only while it is open, so field() searches for it at
 * each use.
 */
#include "designstore.h"
#include "storewriter.h"
#include "velkview.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Design
{
    QByteArray group;
    QByteArray subgroup;
    QByteArray name;
};

// Names are the index's Latin-1 bytes.
bool writeStore(const QString &folder, const QList<Design> &designs)
{
    StoreWriter store;
    for (const Design &design : designs)
        store.addDesign(design.group, design.subgroup, design.name, {ComponentRecord{}});
    return store.writeTo(folder);
}

// Two names hold "needle", in different case and in different subgroups. The hex escapes are the
// Latin-1 É and é; they end after two digits because l and g are not hex digits.
const QList<Design> designs = {
    {"Kitchens", "\xc9l\xe9gant", "Needle Chair"},
    {"Kitchens", "\xc9l\xe9gant", "Table"},
    {"Kitchens", "Plain", "needle lamp"},
    {"Gardens", "Beds", "Rose"},
};

QStringList namesOf(const QList<QTreeWidgetItem *> &items)
{
    QStringList names;
    for (const QTreeWidgetItem *item : items)
        names << item->text(0);
    // Sorting makes the comparison independent of the selection's order. It is case-sensitive, so
    // "Needle Chair" comes before "needle lamp".
    names.sort();
    return names;
}

} // namespace

// The find field on the catalogue, driven by keys as a user types them.
class TestCatalogueFind : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(folder.isValid());
        QVERIFY(writeStore(folder.path(), designs));
        view = std::make_unique<VELKView>();
        view->resize(500, 400);
        view->loadStore(DesignStore(folder.path()));
        view->show();
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        // Keyboard focus takes effect only in an active window, hence the wait before this.
        view->setFocus();
        QTRY_VERIFY(view->hasFocus());
    }

    void cleanup() { view.reset(); }

    void findsThroughFoldedGroups()
    {
        QVERIFY(!field());
        QTest::keyClick(view.get(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(field());
        QVERIFY(field()->isVisible());
        QVERIFY(text()->hasFocus());
        QTest::keyClicks(text(), QStringLiteral("NEEDLE"));
        // Typing alone gives a total; a position such as "1 of 2" appears once a step has been
        // made.
        QCOMPARE(count(), QStringLiteral("2 matches"));

        QTest::keyClick(text(), Qt::Key_Return);
        QCOMPARE(count(), QStringLiteral("1 of 2"));
        QCOMPARE(view->currentItem()->text(0), QStringLiteral("Needle Chair"));
        QCOMPARE(namesOf(view->selectedItems()), QStringList{"Needle Chair"});
        // A design lies two levels down, so both its subgroup and its group must be open for it to
        // show.
        QVERIFY(view->currentItem()->parent()->isExpanded());
        QVERIFY(view->currentItem()->parent()->parent()->isExpanded());
        QVERIFY(view->viewport()->rect().intersects(view->visualItemRect(view->currentItem())));

        QTest::keyClick(text(), Qt::Key_F3);
        QCOMPARE(view->currentItem()->text(0), QStringLiteral("needle lamp"));
        QCOMPARE(count(), QStringLiteral("2 of 2"));
        // Stepping on from the last match wraps to the first, and Shift+F3 from the first wraps
        // back to the last.
        QTest::keyClick(text(), Qt::Key_F3);
        QCOMPARE(view->currentItem()->text(0), QStringLiteral("Needle Chair"));
        QCOMPARE(count(), QStringLiteral("1 of 2"));
        QTest::keyClick(text(), Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(view->currentItem()->text(0), QStringLiteral("needle lamp"));
        QCOMPARE(namesOf(view->selectedItems()), QStringList{"needle lamp"});

        // Alt+Return selects all matches at once, where a step leaves just one selected.
        QTest::keyClick(text(), Qt::Key_Return, Qt::AltModifier);
        QCOMPARE(namesOf(view->selectedItems()), (QStringList{"Needle Chair", "needle lamp"}));

        QTest::keyClick(text(), Qt::Key_Escape);
        QVERIFY(!field());
        QVERIFY(view->findChildren<QLineEdit *>().isEmpty());
        QVERIFY(view->hasFocus());
        QCOMPARE(namesOf(view->selectedItems()), (QStringList{"Needle Chair", "needle lamp"}));
    }

    void slashOpensAndAccentsFold()
    {
        QTest::keyClick(view.get(), Qt::Key_Slash);
        QVERIFY(field());
        QTest::keyClicks(text(), QStringLiteral("elegant"));
        // The match is the subgroup itself; the two designs in it are not counted.
        QCOMPARE(count(), QStringLiteral("1 match"));
        QTest::keyClick(text(), Qt::Key_Return);
        QCOMPARE(view->currentItem()->text(0), QStringLiteral("Élégant"));
        QVERIFY(view->currentItem()->parent()->isExpanded());
        QTest::keyClicks(text(), QStringLiteral("x"));
        QCOMPARE(count(), QStringLiteral("no match"));
    }

    // A reload makes every item new: the next step looks in the new catalogue.
    void looksAgainAfterReload()
    {
        QTest::keyClick(view.get(), Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(text(), QStringLiteral("rose"));
        QTest::keyClick(text(), Qt::Key_Return);
        QCOMPARE(view->currentItem()->text(0), QStringLiteral("Rose"));
        QList<Design> more = designs;
        more.append({"Gardens", "Beds", "Wild rose"});
        QVERIFY(writeStore(folder.path(), more));
        view->loadStore(DesignStore(folder.path()));
        // The text is not typed again: "rose" is still in the field and now fits two names, and
        // the count starts from the first.
        QTest::keyClick(text(), Qt::Key_Return);
        QCOMPARE(count(), QStringLiteral("1 of 2"));
        QTest::keyClick(text(), Qt::Key_F3);
        QCOMPARE(view->currentItem()->text(0), QStringLiteral("Wild rose"));
    }

private:
    // Null while the field is closed, which the tests use to tell whether it is open.
    QFrame *field() const { return view->findChild<QFrame *>(QStringLiteral("catalogueFind")); }
    // Like count(), this needs the field to be open, as it uses field() without a null check.
    QLineEdit *text() const { return field()->findChild<QLineEdit *>(); }
    QString count() const { return field()->findChild<QLabel *>()->text(); }

    QTemporaryDir folder;
    std::unique_ptr<VELKView> view;
};

QTEST_MAIN(TestCatalogueFind)
#include "tst_cataloguefind.moc"
