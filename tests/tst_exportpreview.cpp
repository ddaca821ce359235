// The survey of an export (ExportPreview) against the export itself: it writes nothing and
// makes no folder, lists what the export then makes, each once and folders before what goes in
// them, and tells the files there with other content.

#include "exportjobfixture.h"
#include "exportpreview.h"

#include <unistd.h>

using namespace exportjobfixture;

Q_DECLARE_METATYPE(ExistingFiles)

namespace {

// Where the drop folder holds lines such as "Group/", "Group/A.mlt = bytes" (or "= hex:…") and
// "Link -> ../outside": makes them.
bool makeEntries(const QString &folder, const QStringList &entries)
{
    for (const QString &entry : entries) {
        const QString link = entry.section(QStringLiteral(" -> "), 1);
        const QString name =
            entry.section(QStringLiteral(" -> "), 0, 0).section(QStringLiteral(" = "), 0, 0);
        const QString path = folder + QLatin1Char('/') + name;
        const QString content = entry.section(QStringLiteral(" = "), 1);
        const bool made = name.endsWith(QLatin1Char('/')) ? QDir().mkpath(path)
            : !link.isEmpty()
            ? ::symlink(QFile::encodeName(link).constData(), QFile::encodeName(path).constData())
                == 0
            : writeFile(path,
                        content.startsWith(QStringLiteral("hex:"))
                            ? QByteArray::fromHex(content.mid(4).toLatin1())
                            : content.toUtf8());
        if (!made)
            return false;
    }
    return true;
}

QString joined(const QStringList &names, bool isFolder)
{
    return names.join(QLatin1Char('/')) + (isFolder ? QStringLiteral("/") : QString());
}

} // namespace

class TestExportPreview : public QObject, private ExportJobFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void surveyListsWhatTheExportMakes_data();
    void surveyListsWhatTheExportMakes();
    void destinationThatIsNotThere();
};

void TestExportPreview::initTestCase()
{
    QVERIFY(writeStore());
}

void TestExportPreview::init()
{
    QVERIFY(makeWorkFolder());
}

void TestExportPreview::cleanup()
{
    removeWorkFolder();
}

void TestExportPreview::surveyListsWhatTheExportMakes_data()
{
    QTest::addColumn<ExistingFiles>("choice");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("differing");

    const QStringList partly{QStringLiteral("Group/Sub/"), QStringLiteral("Group/Sub/A.mlt = mine"),
                             QStringLiteral("Group/Sub/A (2).mlt = hex:")
                                 + QLatin1String(lightMlt[2].toHex()),
                             QStringLiteral("C.mlt = mine"), QStringLiteral("Link -> ../outside")};
    const QStringList differing{QStringLiteral("Group/Sub/A.mlt"), QStringLiteral("C.mlt")};
    QTest::newRow("empty destination") << ExistingFiles::Replace << QStringList() << QStringList();
    QTest::newRow("partly there, replace") << ExistingFiles::Replace << partly << differing;
    QTest::newRow("partly there, keep") << ExistingFiles::Keep << partly << differing;
    QTest::newRow("partly there, skip") << ExistingFiles::Skip << partly << differing;
    QTest::newRow("partly there, error") << ExistingFiles::Error << partly << differing;
}

void TestExportPreview::surveyListsWhatTheExportMakes()
{
    QFETCH(ExistingFiles, choice);
    QFETCH(QStringList, before);
    QFETCH(QStringList, differing);

    QVERIFY(QDir(work->path()).mkdir(QStringLiteral("outside")));
    QVERIFY(makeEntries(dropFolder(), before));
    // Two designs of one name, a folder entered twice, a design in the drop folder itself and
    // a folder where a link is.
    DragPayload payload;
    const auto design = [&](const QString &name, int index) {
        payload.writeDesign(name, light[size_t(index)].recordCount, light[size_t(index)].offset);
    };
    payload.writeFolder(QStringLiteral("Group"));
    payload.writeFolder(QStringLiteral("Sub"));
    design(QStringLiteral("A"), 1);
    design(QStringLiteral("A"), 2);
    payload.writeEndOfFolder();
    payload.writeFolder(QStringLiteral("Sub2"));
    design(QStringLiteral("B"), 3);
    payload.writeEndOfFolder();
    payload.writeEndOfFolder();
    design(QStringLiteral("C"), 4);
    payload.writeFolder(QStringLiteral("Group"));
    payload.writeFolder(QStringLiteral("Sub"));
    design(QStringLiteral("D"), 5);
    payload.writeEndOfFolder();
    payload.writeEndOfFolder();
    payload.writeFolder(QStringLiteral("Link"));
    design(QStringLiteral("E"), 6);
    ExportRequest request(designsPath(), payloadBytes(payload), dropFolder());
    request.setExistingFiles(choice);

    const QStringList untouched = linkAwareTreeOf(work->path());
    ExportPreview preview(request);
    QVERIFY(preview.survey());
    QCOMPARE(linkAwareTreeOf(work->path()), untouched);
    QStringList differs;
    for (const QStringList &path : preview.differing())
        differs.append(joined(path, false));
    QCOMPARE(differs, differing);
    // The window's survey of what is there finds the same, and names no file in a new folder.
    ExportPreview there(request, ExportPreview::Scope::WhatIsThere);
    QVERIFY(there.survey());
    QCOMPARE(there.differing(), preview.differing());
    for (const ExportPreview::Entry &entry : there.entries()) {
        QVERIFY2(entry.isFolder || entry.path.size() == 1
                     || (!before.isEmpty() && entry.path.mid(0, 2) != QStringList{"Group", "Sub2"}),
                 qPrintable(joined(entry.path, false)));
    }
    QCOMPARE(linkAwareTreeOf(work->path()), untouched);

    QStringList made;
    for (const ExportPreview::Entry &entry : preview.made()) {
        // A folder comes before anything in it.
        QVERIFY2(entry.path.size() == 1
                     || made.contains(joined(entry.path.mid(0, entry.path.size() - 1), true)),
                 qPrintable(joined(entry.path, false)));
        made.append(joined(entry.path, entry.isFolder));
    }
    QCOMPARE(QSet<QString>(made.begin(), made.end()).size(), made.size());

    ExportJob job(request);
    job.run();
    const QStringList after = FolderTree::linesOf(dropFolder(), FolderTree::Files::WithDigest,
                                                  FolderTree::Links::Shown);
    QStringList beforeLines = untouched;
    for (QString &line : beforeLines)
        line.remove(0, int(QStringLiteral("drop/").size()));
    QStringList changed; // the paths of what the export made or wrote
    for (const QString &line : after) {
        if (!beforeLines.contains(line))
            changed.append(line.section(QStringLiteral(" = "), 0, 0));
    }
    // What the export made or wrote is listed, and what is listed is there.
    QStringList afterPaths;
    for (const QString &line : after)
        afterPaths.append(line.section(QStringLiteral(" = "), 0, 0));
    for (const QString &path : std::as_const(changed))
        QVERIFY2(made.contains(path), qPrintable(path));
    for (const QString &path : std::as_const(made))
        QVERIFY2(afterPaths.contains(path), qPrintable(path));
    if (before.isEmpty())
        QCOMPARE(made.size(), after.size());
}

// A destination that is not there is told, and nothing is made.
void TestExportPreview::destinationThatIsNotThere()
{
    const QString missing = work->filePath(QStringLiteral("missing"));
    ExportPreview preview(ExportRequest(designsPath(), QByteArray(), missing));
    QVERIFY(!preview.survey());
    QCOMPARE(preview.failure(), qt_error_string(ENOENT));
    QVERIFY(!QFileInfo::exists(missing));
}

QTEST_MAIN(TestExportPreview)
#include "tst_exportpreview.moc"
