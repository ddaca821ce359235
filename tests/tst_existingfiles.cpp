// What an export does with a file that is there already, for each choice (ExistingFiles): a file
// of the same bytes counts as written, a differing one is replaced, skipped, kept beside the new
// one or failed as "exists", and no link where a file goes is ever written through.

#include "cardimage.h"
#include "exportjobfixture.h"

#include <unistd.h>

using namespace exportjobfixture;

Q_DECLARE_METATYPE(ExistingFiles)

class TestExistingFiles : public QObject, private ExportJobFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void choiceForAnExistingFile_data();
    void choiceForAnExistingFile();
    void keptNamesWithManyWriters();
    void choiceOnACard_data();
    void choiceOnACard();
};

void TestExistingFiles::initTestCase()
{
    QVERIFY(writeStore());
}

void TestExistingFiles::init()
{
    QVERIFY(makeWorkFolder());
}

void TestExistingFiles::cleanup()
{
    removeWorkFolder();
}

void TestExistingFiles::choiceForAnExistingFile_data()
{
    QTest::addColumn<ExistingFiles>("choice");
    // What the drop folder holds before: "name = bytes", or "name -> link target".
    QTest::addColumn<QStringList>("before");
    // The designs dropped, by index of light design, each named "A".
    QTest::addColumn<QList<int>>("designs");
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<int>("skipped");
    QTest::addColumn<QList<ExportFailure>>("failures");

    const QString mine = QStringLiteral("mine");
    const QString mineLine = QStringLiteral("A.mlt = ") + sha1(mine.toUtf8());
    const QString linkLine = QStringLiteral("A.mlt -> ../outside/keep.mlt");
    const auto newA = [this](const QString &name, int index) {
        return name + QStringLiteral(" = ") + sha1(lightMlt[index]);
    };
    const QString a = QStringLiteral("A.mlt");
    const QString a2 = QStringLiteral("A (2).mlt");
    const QString a3 = QStringLiteral("A (3).mlt");
    const QList<ExportFailure> exists{{QStringLiteral("A"), QStringLiteral("exists")}};
    const std::pair<const char *, ExistingFiles> choices[] = {{"replace", ExistingFiles::Replace},
                                                              {"skip", ExistingFiles::Skip},
                                                              {"keep", ExistingFiles::Keep},
                                                              {"error", ExistingFiles::Error}};
    for (const auto &[name, choice] : choices) {
        const QByteArray row(name);
        QTest::newRow(row + ", absent") << choice << QStringList() << QList<int>{1}
                                        << QStringList{newA(a, 1)} << 0 << QList<ExportFailure>();
        QTest::newRow(row + ", identical")
            << choice << QStringList{QStringLiteral("A.mlt = hex:") + lightMlt[1].toHex()}
            << QList<int>{1} << QStringList{newA(a, 1)} << 0 << QList<ExportFailure>();
    }
    const QStringList different{QStringLiteral("A.mlt = ") + mine};
    QTest::newRow("replace, different") << ExistingFiles::Replace << different << QList<int>{1}
                                        << QStringList{newA(a, 1)} << 0 << QList<ExportFailure>();
    QTest::newRow("skip, different") << ExistingFiles::Skip << different << QList<int>{1}
                                     << QStringList{mineLine} << 1 << QList<ExportFailure>();
    QTest::newRow("keep, different")
        << ExistingFiles::Keep << different << QList<int>{1} << QStringList{newA(a2, 1), mineLine}
        << 0 << QList<ExportFailure>();
    QTest::newRow("error, different") << ExistingFiles::Error << different << QList<int>{1}
                                      << QStringList{mineLine} << 0 << exists;

    // The next number that is free: neither there nor given to a later design of the drop.
    const QString otherLine = QStringLiteral("A (2).mlt = ") + sha1("other");
    QTest::newRow("keep, numbered one there too")
        << ExistingFiles::Keep << QStringList{different[0], QStringLiteral("A (2).mlt = other")}
        << QList<int>{1} << QStringList{otherLine, newA(a3, 1), mineLine} << 0
        << QList<ExportFailure>();
    QTest::newRow("keep, second design of the name")
        << ExistingFiles::Keep << different << QList<int>{1, 3}
        << QStringList{newA(a2, 3), newA(a3, 1), mineLine} << 0 << QList<ExportFailure>();

    // A link where the file goes: replaced itself, or left; never written through.
    const QStringList link{linkLine};
    QTest::newRow("replace, link") << ExistingFiles::Replace << link << QList<int>{1}
                                   << QStringList{newA(a, 1)} << 0 << QList<ExportFailure>();
    QTest::newRow("skip, link") << ExistingFiles::Skip << link << QList<int>{1}
                                << QStringList{linkLine} << 1 << QList<ExportFailure>();
    QTest::newRow("keep, link") << ExistingFiles::Keep << link << QList<int>{1}
                                << QStringList{newA(a2, 1), linkLine} << 0
                                << QList<ExportFailure>();
    QTest::newRow("error, link") << ExistingFiles::Error << link << QList<int>{1}
                                 << QStringList{linkLine} << 0 << exists;
}

void TestExistingFiles::choiceForAnExistingFile()
{
    QFETCH(ExistingFiles, choice);
    QFETCH(QStringList, before);
    QFETCH(QList<int>, designs);
    QFETCH(QStringList, tree);
    QFETCH(int, skipped);
    QFETCH(QList<ExportFailure>, failures);

    const QString outside = work->filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkdir(outside));
    QVERIFY(writeFile(outside + QStringLiteral("/keep.mlt"), "kept"));
    for (const QString &entry : before) {
        const QString link = entry.section(QStringLiteral(" -> "), 1);
        const QString path = dropFolder() + QLatin1Char('/')
            + entry.section(link.isEmpty() ? QStringLiteral(" = ") : QStringLiteral(" -> "), 0, 0);
        if (!link.isEmpty()) {
            QVERIFY(
                ::symlink(QFile::encodeName(link).constData(), QFile::encodeName(path).constData())
                == 0);
            continue;
        }
        const QString content = entry.section(QStringLiteral(" = "), 1);
        QVERIFY(writeFile(path,
                          content.startsWith(QStringLiteral("hex:"))
                              ? QByteArray::fromHex(content.mid(4).toLatin1())
                              : content.toUtf8()));
    }
    Drop drop;
    for (int index : designs)
        drop.payload->writeDesign(QStringLiteral("A"), light[size_t(index)].recordCount,
                                  light[size_t(index)].offset);

    ExportRequest request(designsPath(), drop.bytes(), dropFolder());
    request.setExistingFiles(choice);
    ExportJob job(request);
    // Through the writer threads, as a large drop goes.
    job.setThreadThresholds(0, 1);
    job.setMaxWriters(4);
    QCOMPARE(job.run(), failures.isEmpty());
    QCOMPARE(job.failures(), failures);
    QCOMPARE(job.designsSkipped(), skipped);
    QCOMPARE(job.designsExported(), int(designs.size()) - skipped - int(failures.size()));
    QCOMPARE(linkAwareTreeOf(dropFolder()), tree);
    QCOMPARE(linkAwareTreeOf(outside), QStringList{QStringLiteral("keep.mlt = ") + sha1("kept")});
}

// Many designs of one name, the first half of their files there already with other content,
// kept by several writers at once: each design's file is numbered as the plan numbers it,
// whatever the order the writers take them in, and the kept ones follow the drop's own numbers.
void TestExistingFiles::keptNamesWithManyWriters()
{
    constexpr int Designs = 256;
    const auto fileName = [](int n) {
        return n == 1 ? QStringLiteral("A.mlt") : QStringLiteral("A (%1).mlt").arg(n);
    };
    QStringList tree;
    Drop drop;
    for (int i = 1; i <= Designs; ++i) {
        const int index = i % LightDesigns;
        drop.payload->writeDesign(QStringLiteral("A"), light[size_t(index)].recordCount,
                                  light[size_t(index)].offset);
        const bool there = i <= Designs / 2;
        if (there)
            QVERIFY(writeFile(dropFolder() + QLatin1Char('/') + fileName(i), "mine"));
        tree.append(fileName(i) + QStringLiteral(" = ")
                    + (there ? sha1("mine") : sha1(lightMlt[index])));
        if (there)
            tree.append(fileName(Designs + i) + QStringLiteral(" = ") + sha1(lightMlt[index]));
    }
    tree.sort();

    ExportRequest request(designsPath(), drop.bytes(), dropFolder());
    request.setExistingFiles(ExistingFiles::Keep);
    ExportJob job(request);
    job.setThreadThresholds(0, 1);
    job.setMaxWriters(8);
    QVERIFY(job.run());
    QCOMPARE(job.designsExported(), Designs);
    QCOMPARE(linkAwareTreeOf(dropFolder()), tree);
}

void TestExistingFiles::choiceOnACard_data()
{
    QTest::addColumn<ExistingFiles>("choice");
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<int>("skipped");

    const QString mine = QStringLiteral("a.mlt = ") + sha1("mine");
    const QString added = QStringLiteral("A (2).mlt = ") + sha1(lightMlt[1]);
    QTest::newRow("skip") << ExistingFiles::Skip << QStringList{mine} << 1;
    QTest::newRow("keep") << ExistingFiles::Keep << QStringList{added, mine} << 0;
    QTest::newRow("error") << ExistingFiles::Error << QStringList{mine} << 0;
}

// On a card's exFAT, which has neither unnamed files nor links and folds case, a file there
// under the name in other letters is found, and no file is given a name that is there.
void TestExistingFiles::choiceOnACard()
{
    QFETCH(ExistingFiles, choice);
    QFETCH(QStringList, tree);
    QFETCH(int, skipped);

    CardImage card;
    const QString problem = card.mount(work->filePath(QStringLiteral("card.img")), dropFolder());
    if (!problem.isEmpty())
        QSKIP(qPrintable(problem));
    QVERIFY(writeFile(dropFolder() + QStringLiteral("/a.mlt"), "mine"));
    Drop drop;
    drop.payload->writeDesign(QStringLiteral("A"), light[1].recordCount, light[1].offset);
    drop.payload->writeDesign(QStringLiteral("B"), light[2].recordCount, light[2].offset);
    tree.append(QStringLiteral("B.mlt = ") + sha1(lightMlt[2]));
    tree.sort();

    ExportRequest request(designsPath(), drop.bytes(), dropFolder());
    request.setExistingFiles(choice);
    ExportJob job(request);
    job.run();
    QCOMPARE(job.designsSkipped(), skipped);
    QCOMPARE(job.failures().size(), choice == ExistingFiles::Error ? 1 : 0);
    QCOMPARE(linkAwareTreeOf(dropFolder()), tree);
}

QTEST_MAIN(TestExistingFiles)
#include "tst_existingfiles.moc"
