// Catalogue paths as text: the escapes that list writes and export reads back, and the
// patterns of --wildcards.

#include "cataloguepath.h"
#include "cataloguepattern.h"

#include <QTest>

// Each test runs once per row of its _data function. Names must survive writing and reading,
// malformed paths must be refused by both readers, and patterns are matched against a single name.
class TestCataloguePath : public QObject
{
    Q_OBJECT

private slots:
    void escapes_data();
    void escapes();
    void refusedPaths_data();
    void refusedPaths();
    void patterns_data();
    void patterns();
};

void TestCataloguePath::escapes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("listed"); // as list prints it
    QTest::addColumn<QString>("raw");    // as list --null prints it

    QTest::newRow("plain") << "Compact galley"
                           << "Compact galley"
                           << "Compact galley";
    // Three empty names join to "//", which must read back as three names and not as none.
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    // The slash parts names and the backslash starts an escape, so both forms have to escape these
    // two.
    QTest::newRow("separators") << "a/b\\c"
                                << "a\\/b\\\\c"
                                << "a\\/b\\\\c";
    // Left single, the final backslash would combine with the slash that joins the next name.
    QTest::newRow("trailing backslash") << "end\\"
                                        << "end\\\\"
                                        << "end\\\\";
    // Here the two forms part: the raw one keeps control characters as they are.
    QTest::newRow("newline, tab, return") << "a\nb\tc\rd"
                                          << "a\\nb\\tc\\rd"
                                          << "a\nb\tc\rd";
    // ESC has a short escape of its own, while BEL falls back to two hex digits.
    QTest::newRow("terminal escape") << "\x1b]0;title\x07"
                                     << "\\e]0;title\\x07"
                                     << "\x1b]0;title\x07";
    // The NUL is added as a QChar because a string literal converted to QString would end at it.
    QTest::newRow("NUL and DEL") << QString(QChar(0)) + "\x7f"
                                 << "\\x00\\x7f" << QString(QChar(0)) + "\x7f";
    // fromLatin1 turns each byte into the character of the same value; read as UTF-8, these bytes
    // would be invalid.
    QTest::newRow("C1 controls") << QString::fromLatin1("\x85\x9b\x9f") << "\\x85\\x9b\\x9f"
                                 << QString::fromLatin1("\x85\x9b\x9f");
    // The no-break space, 0xa0, comes right after the last escaped control, 0x9f, and stays as it
    // is.
    QTest::newRow("Latin-1 letters")
        << QString::fromLatin1("Gr\xf6\xdf\xa0\xa0") << QString::fromLatin1("Gr\xf6\xdf\xa0\xa0")
        << QString::fromLatin1("Gr\xf6\xdf\xa0\xa0");
    QTest::newRow("wildcard characters") << "*?[x]"
                                         << "*?[x]"
                                         << "*?[x]";
    // The name holds a real backslash and an n. Doubling the backslash keeps it from being read
    // back as a newline.
    QTest::newRow("an escape's look-alike") << "\\n\\x41"
                                            << "\\\\n\\\\x41"
                                            << "\\\\n\\\\x41";
}

// Every name is written in each form and read back as itself, at every depth.
void TestCataloguePath::escapes()
{
    QFETCH(QString, name);
    QFETCH(QString, listed);
    QFETCH(QString, raw);

    QCOMPARE(CataloguePath::escapedName(name), listed);
    const QStringList names{name, name, name};
    QCOMPARE(CataloguePath::join(names), QStringList(3, listed).join('/'));
    QCOMPARE(CataloguePath::joinRaw(names), QStringList(3, raw).join('/'));
    // One split() reads both forms, so it has to accept control characters that are not escaped.
    for (const QString &path : {CataloguePath::join(names), CataloguePath::joinRaw(names)}) {
        QStringList read;
        QVERIFY(CataloguePath::split(path, read));
        QCOMPARE(read, names);
    }
}

void TestCataloguePath::refusedPaths_data()
{
    QTest::addColumn<QString>("path");

    QTest::newRow("unknown escape") << "a\\q";
    QTest::newRow("trailing backslash") << "a\\";
    // \x takes exactly two hex digits, so both a path that ends after one and a g in their place
    // are errors.
    QTest::newRow("one hex digit") << "a\\x4";
    QTest::newRow("no hex digit") << "a\\xg0";
    // Three names are the deepest path, as the round trip above uses.
    QTest::newRow("four names") << "a/b/c/d";
}

void TestCataloguePath::refusedPaths()
{
    QFETCH(QString, path);

    QStringList names;
    QVERIFY(!CataloguePath::split(path, names));
    CataloguePattern pattern;
    // The pattern reader must refuse the same paths, with wildcards switched on.
    QVERIFY(!pattern.read(path, true));
}

void TestCataloguePath::patterns_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("wildcards");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");

    const auto row = [](const char *title, const QString &pattern, bool wildcards,
                        const QString &name, bool matches) {
        QTest::newRow(title) << pattern << wildcards << name << matches;
    };
    row("star, any run", "Gal*", true, "Galley", true);
    row("star, none at all", "Gal*", true, "Gal", true);
    row("star in the middle", "C*y", true, "Compact galley", true);
    row("star needs the rest", "C*x", true, "Compact galley", false);
    // The last star must give way until the b at the end lines up; the next row has no b, so all
    // attempts must fail.
    row("stars backtrack", "*a*a*b", true, "aaaaaaaaab", true);
    row("stars find no match", "*a*a*b", true, "aaaaaaaaaa", false);
    row("question mark, one", "B?r", true, "Bar", true);
    row("question mark, not none", "B?r", true, "Br", false);
    row("set", "[BC]ar", true, "Car", true);
    row("set, not in it", "[BC]ar", true, "Far", false);
    row("range", "D[0-9]", true, "D7", true);
    row("negated set", "D[!0-9]", true, "D7", false);
    row("caret negates", "D[^0-9]", true, "Dx", true);
    // A ] directly after the opening bracket is a member, so this set holds ] and x and ends at
    // the second ].
    row("bracket first in a set", "[]x]", true, "]", true);
    row("unclosed bracket is itself", "a[b", true, "a[b", true);
    // A backslash takes the special meaning from the character after it, inside a set as well as
    // outside.
    row("escaped star is itself", "a\\*", true, "a*", true);
    row("escaped star is not a wildcard", "a\\*", true, "ab", false);
    row("escaped question mark", "\\?", true, "x", false);
    row("escaped bracket", "\\[x]", true, "[x]", true);
    row("escape inside a set", "[\\]]", true, "]", true);
    // The escape becomes a real newline before matching, and the star then takes the b.
    row("control escape in a pattern", "a\\n*", true, "a\nb", true);
    row("without wildcards a star is itself", "a*", false, "a*", true);
    row("without wildcards a star matches nothing else", "a*", false, "ab", false);
    row("without wildcards a set is itself", "[x]", false, "x", false);
}

void TestCataloguePath::patterns()
{
    QFETCH(QString, pattern);
    QFETCH(bool, wildcards);
    QFETCH(QString, name);
    QFETCH(bool, matches);

    CataloguePattern read;
    QVERIFY(read.read(pattern, wildcards));
    // A pattern without a slash has one level, and level 0 is the one matched.
    QCOMPARE(read.depth(), 1);
    QCOMPARE(read.matches(0, name), matches);
}

// Only strings are handled, so no GUI application and no display are needed.
QTEST_GUILESS_MAIN(TestCataloguePath)
#include "tst_cataloguepath.moc"
