// A drop over files that are there already, through a real window system: the X server's
// pointer (XTest) drags a subgroup onto a folder that holds a file of one of its designs'
// names with other content, and the window asks once before it writes; the answer, given with
// the pointer or the keyboard, decides what becomes of the file. A file that holds the design's
// bytes already asks nothing.

#include "dirview.h"
#include "e2efixture.h"
#include "foldertree.h"
#include "mainwindow.h"
#include "mltreference.h"
#include "pointerscript.h"
#include "velkview.h"
#include "xtestinput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QMessageBox>
#include <QTest>

#include <memory>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

QString digest(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

} // namespace

class TestExistingFilesDrop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dropOverADifferingFileAsks_data();
    void dropOverADifferingFileAsks();
    void secondDropOfTheSameSelectionAsksNothing();

private:
    // Drags the catalogue item at path onto the target folder and drops it there; answer adds
    // the steps to play while the drop runs.
    void dropOnTarget(const QString &path, const std::function<void(PointerScript &)> &answer = {});
    QMessageBox *question() const;
    QString fileLine(const QString &name, const QString &design) const;
    QStringList targetTree() const;

    std::unique_ptr<XTestInput> input;
    FixtureWindow fixture;
    MainWindow *window = nullptr;
    VELKView *velkView = nullptr;
    FolderTreeDrops *drops = nullptr;
    QHash<QString, QByteArray> expectedMlt; // by design name
    QString target;
    QString questionText; // of the last question asked
};

void TestExistingFilesDrop::initTestCase()
{
    const QString noInput = startInput(input);
    QVERIFY2(noInput.isEmpty(), qPrintable(noInput));
    for (const FixtureDesign &design : fixtureDesigns) {
        expectedMlt.insert(QString::fromLatin1(design.name),
                           MltReference::mltOf(fixtureRecords(design.seed, design.distinct)));
    }
    const QString notShown = fixture.show();
    QVERIFY2(notShown.isEmpty(), qPrintable(notShown));
    window = fixture.window.get();
    velkView = fixture.velkView;
    drops = fixture.drops.get();
}

// A fresh drop area with the target folder in it, shown in the folder tree.
void TestExistingFilesDrop::init()
{
    drops->newArea({QStringLiteral("target/Galley")}, QStringLiteral("target"));
    target = drops->area(QStringLiteral("target"));
    questionText.clear();
}

void TestExistingFilesDrop::cleanup()
{
    QString warnings;
    for (QMessageBox *box : window->findChildren<QMessageBox *>()) {
        warnings += box->text() + QLatin1Char('\n');
        box->close();
    }
    drops->removeArea();
    QVERIFY2(warnings.isEmpty(), qPrintable(QStringLiteral("still shown: ") + warnings));
}

QMessageBox *TestExistingFilesDrop::question() const
{
    auto *box = window->findChild<QMessageBox *>(QStringLiteral("existingFilesQuestion"));
    return box && box->isVisible() ? box : nullptr;
}

QString TestExistingFilesDrop::fileLine(const QString &name, const QString &design) const
{
    return QStringLiteral("Galley/") + name + QStringLiteral(" = ") + digest(expectedMlt[design]);
}

QStringList TestExistingFilesDrop::targetTree() const
{
    return FolderTree::linesOf(target, FolderTree::Files::WithDigest);
}

void TestExistingFilesDrop::dropOnTarget(const QString &path,
                                         const std::function<void(PointerScript &)> &answer)
{
    const auto targetSpot = [this] { return drops->spot(target); };
    PointerScript script(*input);
    scriptCatalogueDragStart(script, *window, velkView, path);
    drops->forgetMoves();
    script.glideTo(targetSpot, 12);
    script.releaseWhen(
        targetSpot, [this] { return drops->sawDragOver(target); },
        QStringLiteral("the folder tree sees the drag over the target"));
    if (answer) {
        script.waitUntil(
            [this] {
                // Keys go to the window that has the focus: the question, once it is active.
                if (!question() || QApplication::activeWindow() != question())
                    return false;
                questionText = question()->text() + QLatin1Char('\n')
                    + question()->informativeText();
                return true;
            },
            QStringLiteral("the window asks about the file there"));
        answer(script);
    }
    script.waitUntil([this] { return !isCatalogueDragRunning(velkView); },
                     QStringLiteral("the drag ends"));
    script.start();
    QTRY_VERIFY_WITH_TIMEOUT(script.isFinished(), 60000);
    QVERIFY2(script.failure().isEmpty(), qPrintable(script.failure()));
}

void TestExistingFilesDrop::dropOverADifferingFileAsks_data()
{
    // How the question is answered: a button clicked with the pointer, or a key.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("tree");

    const QString mine = QStringLiteral("Galley/Compact galley.mlt = ") + digest("mine");
    const QString pantry = fileLine(QStringLiteral("Galley with pantry.mlt"),
                                    QStringLiteral("Galley with pantry"));
    QTest::newRow("Escape cancels: nothing written")
        << QString() << QStringLiteral("Escape") << QStringList{"Galley/", mine, pantry};
    QTest::newRow("Replace, the default, by Return")
        << QString() << QStringLiteral("Return")
        << QStringList{"Galley/",
                       fileLine(QStringLiteral("Compact galley.mlt"),
                                QStringLiteral("Compact galley")),
                       pantry};
    QTest::newRow("Keep Both numbers the new file")
        << QStringLiteral("keepBoth") << QString()
        << QStringList{"Galley/",
                       fileLine(QStringLiteral("Compact galley (2).mlt"),
                                QStringLiteral("Compact galley")),
                       mine, pantry};
    QTest::newRow("Skip Them keeps the file")
        << QStringLiteral("skip") << QString() << QStringList{"Galley/", mine, pantry};
}

// One of the subgroup's files is the user's own, the other holds the design's bytes already:
// the window asks about the one, names it, and does as answered.
void TestExistingFilesDrop::dropOverADifferingFileAsks()
{
    QFETCH(QString, button);
    QFETCH(QString, key);
    QFETCH(QStringList, tree);

    QVERIFY(writeFile(target + QStringLiteral("/Galley/Compact galley.mlt"), "mine"));
    QVERIFY(writeFile(target + QStringLiteral("/Galley/Galley with pantry.mlt"),
                      expectedMlt[QStringLiteral("Galley with pantry")]));
    const QByteArray symbol = key.toLatin1();
    dropOnTarget(QStringLiteral("Kitchens/Galley"), [&](PointerScript &script) {
        if (!button.isEmpty()) {
            script.moveTo([=] {
                QWidget *clicked = question()->findChild<QAbstractButton *>(button);
                return clicked->mapToGlobal(clicked->rect().center());
            });
            script.click();
        } else {
            script.tap(symbol.constData());
        }
    });
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(questionText.startsWith(QStringLiteral("1 file in %1 already exists with other "
                                                    "content.\nGalley/Compact galley.mlt")
                                         .arg(target)),
             qPrintable(questionText));
    QTRY_COMPARE(targetTree(), tree);
    QVERIFY(!question());
}

// A drop of what is there already, byte for byte, asks nothing and keeps the tree as it is.
void TestExistingFilesDrop::secondDropOfTheSameSelectionAsksNothing()
{
    const QStringList tree{
        "Galley/", fileLine(QStringLiteral("Compact galley.mlt"), QStringLiteral("Compact galley")),
        fileLine(QStringLiteral("Galley with pantry.mlt"), QStringLiteral("Galley with pantry"))};
    for (int drop = 0; drop < 2; ++drop) {
        dropOnTarget(QStringLiteral("Kitchens/Galley"));
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE(targetTree(), tree);
    }
    QVERIFY(questionText.isEmpty());
}

QTEST_MAIN(TestExistingFilesDrop)
#include "tst_e2e_existing.moc"
