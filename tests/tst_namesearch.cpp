/*
 * Checks a search over a catalogue's names that ignores letter case, accents and compatibility
 * forms, and the stepping from one match to the next. The search object is given a function that
 * hands over the names, and one test counts how often that function is called. Matches come back
 * as ascending positions in the order the names were handed over. The stepping functions take such
 * a list and return a place in it.
 */
#include "namesearch.h"

#include <QTest>

// Names in catalogue order, as the window hands them: a group, then each subgroup followed by
// its designs.
const QStringList catalogue = {
    QStringLiteral("Kitchens"),       // 0 group
    QStringLiteral("Élégant"),        // 1 subgroup
    QStringLiteral("Needle Chair"),   // 2
    QStringLiteral("CAFÉ TABLE"),     // 3
    QStringLiteral("Plain"),          // 4 subgroup
    QStringLiteral("needle lamp"),    // 5
    QStringLiteral("Gardens"),        // 6 group
    QStringLiteral("Ｆｕｌｌ width"), // 7 subgroup
    QStringLiteral("Straße"),         // 8
    QStringLiteral("Cre\u0300me"),    // 9 a combining accent
};

class TestNameSearch : public QObject
{
    Q_OBJECT

private slots:
    void matches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<qsizetype>>("expected");
        QTest::newRow("letter case") << "NEEDLE" << QList<qsizetype>{2, 5};
        QTest::newRow("accents left out of the names") << "elegant" << QList<qsizetype>{1};
        QTest::newRow("accents left out of the text") << "cafe" << QList<qsizetype>{3};
        QTest::newRow("accented text") << "Café" << QList<qsizetype>{3};
        QTest::newRow("combining accents") << "crème" << QList<qsizetype>{9};
        QTest::newRow("compatibility forms") << "full" << QList<qsizetype>{7};
        QTest::newRow("inside a name") << "dle ch" << QList<qsizetype>{2};
        QTest::newRow("groups") << "ens" << QList<qsizetype>{0, 6};
        QTest::newRow("subgroups") << "plai" << QList<qsizetype>{4};
        // Needle Chair has three e's and is still listed once; only names 4 and 7 have none.
        QTest::newRow("one hit per name") << "e" << QList<qsizetype>{0, 1, 2, 3, 5, 6, 8, 9};
        // With case and accents dropped, name 0 ends and name 1 begins with these letters, so a
        // search over names joined by null characters would find this text across the boundary. It
        // must not count as a hit.
        QTest::newRow("not across names")
            << "chens" + QString(QChar(0)) + "el" << QList<qsizetype>{};
        QTest::newRow("no match") << "sofa" << QList<qsizetype>{};
        QTest::newRow("empty text") << "" << QList<qsizetype>{};
    }

    void matches()
    {
        QFETCH(QString, text);
        QFETCH(QList<qsizetype>, expected);
        NameSearch search(handing(catalogue));
        QCOMPARE(search.matches(text), expected);
    }

    // The names are asked for on the first search only, and again after the catalogue changed.
    void namesAskedOncePerCatalogue()
    {
        int asked = 0;
        QStringList names = catalogue;
        // Captures by reference, so the names assigned further down are what the next asking hands
        // over.
        NameSearch search([&](const std::function<void(QStringView)> &add) {
            ++asked;
            for (const QString &name : std::as_const(names))
                add(name);
        });
        QCOMPARE(asked, 0);
        // The outer parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(search.matches(u"needle"), (QList<qsizetype>{2, 5}));
        QCOMPARE(search.matches(u"lamp"), QList<qsizetype>{5});
        QCOMPARE(asked, 1);
        names = {QStringLiteral("Lamps"), QStringLiteral("Desk lamp")};
        // Changing the list does not reach the search by itself; after this call the next
        // matches() has to ask again.
        search.drop();
        QCOMPARE(search.indexBytes(), 0);
        QCOMPARE(search.matches(u"lamp"), (QList<qsizetype>{0, 1}));
        QCOMPARE(asked, 2);
    }

    void stepping_data()
    {
        QTest::addColumn<QList<qsizetype>>("matches");
        QTest::addColumn<qsizetype>("from");
        QTest::addColumn<qsizetype>("next");
        QTest::addColumn<qsizetype>("previous");
        const QList<qsizetype> found{2, 5, 9};
        // next and previous are places in the match list, not name numbers: from name 5 in {2, 5,
        // 9}, next is 2 (name 9) and previous is 0 (name 2). A from of -1 lies before every name.
        QTest::newRow("from the top") << found << qsizetype(-1) << qsizetype(0) << qsizetype(2);
        QTest::newRow("from a match") << found << qsizetype(5) << qsizetype(2) << qsizetype(0);
        QTest::newRow("between matches") << found << qsizetype(3) << qsizetype(1) << qsizetype(0);
        QTest::newRow("wraps after the last")
            << found << qsizetype(9) << qsizetype(0) << qsizetype(1);
        QTest::newRow("wraps before the first")
            << found << qsizetype(2) << qsizetype(1) << qsizetype(2);
        QTest::newRow("past the last") << found << qsizetype(12) << qsizetype(0) << qsizetype(2);
        // A single match is its own successor and predecessor, while an empty list gives -1 both
        // ways.
        QTest::newRow("one match")
            << QList<qsizetype>{4} << qsizetype(4) << qsizetype(0) << qsizetype(0);
        QTest::newRow("no match") << QList<qsizetype>{} << qsizetype(3) << qsizetype(-1)
                                  << qsizetype(-1);
    }

    void stepping()
    {
        QFETCH(QList<qsizetype>, matches);
        QFETCH(qsizetype, from);
        QFETCH(qsizetype, next);
        QFETCH(qsizetype, previous);
        QCOMPARE(NameSearch::nextAfter(matches, from), next);
        QCOMPARE(NameSearch::previousBefore(matches, from), previous);
    }

private:
    // The lambda keeps its own copy of the list, so the views it passes do not depend on the
    // argument's lifetime.
    static NameSearch::Names handing(const QStringList &names)
    {
        return [names](const std::function<void(QStringView)> &add) {
            for (const QString &name : names)
                add(name);
        };
    }
};

QTEST_GUILESS_MAIN(TestNameSearch)
#include "tst_namesearch.moc"
