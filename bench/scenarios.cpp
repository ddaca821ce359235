/*
 * Times loading, finding, converting, exporting and surveying, with a floor beside them: simpler
 * code, or tar, that reaches a comparable result. A measurement usually defines two lambdas, ours
 * and floor, which prepare their input, time the work alone inside seconds() and compare the
 * result when asked to; alternate() turns them into medians. makeExport() builds the store, the
 * drag payload and the expected files that the export, tar and survey measurements share. Memory
 * is measured by starting this program again, with childGrowth() as the parent's side and
 * memoryChild() as the child's. A wrong result ends the benchmark through fail(), so no figure is
 * reported for it.
 */
#include "scenarios.h"

#include "cataloguefind.h"
#include "dirmodel.h"
#include "dragpayload.h"
#include "exportjob.h"
#include "exportpreview.h"
#include "foldertree.h"
#include "mltreference.h"
#include "namesearch.h"
#include "report.h"
#include "velkview.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <numeric>

// Each run gets a new, empty view or tree. It is built before the clock starts and destroyed after
// the time is taken, so neither step counts; nor does the comparison with the catalogue.
Medians measureLoad(const Catalogue &catalogue, const QString &indexPath, int runs)
{
    auto ours = [&](bool check) {
        auto view = std::make_unique<VELKView>();
        const double time = seconds([&] { view->loadIndex(indexPath); });
        if (check && !holdsCatalogue(*view, catalogue))
            fail(QStringLiteral("the catalogue loaded from %1 differs from the store")
                     .arg(indexPath));
        return time;
    };
    auto floor = [&](bool check) {
        auto tree = std::make_unique<QTreeWidget>();
        const double time = seconds([&] { buildFloorTree(*tree, catalogue); });
        if (check && !holdsCatalogue(*tree, catalogue))
            fail(QStringLiteral("the floor's tree differs from the catalogue"));
        return time;
    };
    return alternate(runs, ours, floor);
}

// Unlike measureLoad(), the view and the tree live through all runs and are filled once
// beforehand, so each timed run also pays for getting rid of the previous contents. The floor does
// that with clear() inside the timed part.
Medians measureReload(const Catalogue &catalogue, const QString &indexPath, int runs)
{
    VELKView view;
    view.loadIndex(indexPath);
    QTreeWidget tree;
    buildFloorTree(tree, catalogue);
    auto ours = [&](bool check) {
        const double time = seconds([&] { view.loadIndex(indexPath); });
        if (check && !holdsCatalogue(view, catalogue))
            fail(QStringLiteral("the catalogue reloaded from %1 differs from the store")
                     .arg(indexPath));
        return time;
    };
    auto floor = [&](bool check) {
        const double time = seconds([&] {
            tree.clear();
            buildFloorTree(tree, catalogue);
        });
        if (check && !holdsCatalogue(tree, catalogue))
            fail(QStringLiteral("the floor's rebuilt tree differs from the catalogue"));
        return time;
    };
    return alternate(runs, ours, floor);
}

// In a child process of its own, so that nothing earlier is counted: the growth in memory of
// one catalogue load (ours) or floor tree, printed as heap and resident bytes.
int memoryChild(const QString &side, int designCount, const QString &indexPath)
{
    // The catalogue is loaded and the empty widget built before the first footprint, on both
    // sides, so that the difference holds only what filling the widget adds.
    const Catalogue catalogue = loadCatalogue(designCount);
    QTreeWidget *tree = side == QLatin1String("ours") ? new VELKView : new QTreeWidget;
    const Footprint before = footprint();
    if (side == QLatin1String("ours"))
        static_cast<VELKView *>(tree)->loadIndex(indexPath);
    else
        buildFloorTree(*tree, catalogue);
    const Footprint after = footprint();
    // Checked only after the second footprint, so that the comparison's own memory is not counted.
    // The exit code 1 makes childGrowth() fail.
    if (!holdsCatalogue(*tree, catalogue))
        return 1;
    std::printf("%lld %lld\n", after.heap - before.heap, after.resident - before.resident);
    // Needed because _Exit does not flush stdio buffers: without it the figures could be lost on
    // their way into the parent's pipe.
    std::fflush(stdout);
    std::_Exit(0); // the tree's deletion measures nothing
}

// Runs this same executable with --memory-child and reads the one line memoryChild() prints: "1200
// 3400" becomes 1200 heap and 3400 resident bytes. The child's error output passes straight
// through, so its own message appears before the failure reported here. The child has ten minutes
// to finish.
Footprint childGrowth(const QString &side, int designCount, const QString &indexPath)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--memory-child"), side, QString::number(designCount), indexPath});
    if (!child.waitForFinished(10 * 60 * 1000) || child.exitCode() != 0)
        fail(QStringLiteral("the memory measurement of %1 failed").arg(side));
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 2)
        fail(QStringLiteral("the memory measurement of %1 printed nothing usable").arg(side));
    return {fields[0].toLongLong(), fields[1].toLongLong()};
}

namespace {

// The floor of find: every item's text tested in catalogue order, letter case aside.
Q_NEVER_INLINE qsizetype scanNames(const QTreeWidget &tree, const QString &text)
{
    qsizetype found = 0;
    auto test = [&](const QTreeWidgetItem *item) {
        found += item->text(0).contains(text, Qt::CaseInsensitive) ? 1 : 0;
    };
    // Walks exactly three levels, groups, subgroups and designs, and counts a match on each of
    // them, not on designs alone.
    for (int g = 0; g < tree.topLevelItemCount(); ++g) {
        const QTreeWidgetItem *group = tree.topLevelItem(g);
        test(group);
        for (int s = 0; s < group->childCount(); ++s) {
            const QTreeWidgetItem *subgroup = group->child(s);
            test(subgroup);
            for (int d = 0; d < subgroup->childCount(); ++d)
                test(subgroup->child(d));
        }
    }
    return found;
}

} // namespace

// Measures the search twice against the same scan: once with drop() called before every search and
// once with the search left as the previous run had it. The scan's count, taken before any timing,
// is what both sides must reach.
FindFigures measureFind(const QString &indexPath, const QString &text, int runs)
{
    FindFigures figures;
    const Footprint empty = footprint();
    VELKView view;
    view.loadIndex(indexPath);
    // Taken before the list of names and the search exist, so it holds the view with its catalogue
    // and nothing of the search.
    figures.catalogueBytes = footprint().heap - empty.heap;
    std::vector<QTreeWidgetItem *> items;
    NameSearch search(CatalogueFind::namesOf(view, items));
    // Plain ASCII is where QString::contains is at its fastest: the floor is then the lowest.
    const qsizetype floorMatches = scanNames(view, text);
    auto scan = [&](bool check) {
        qsizetype found = 0;
        const double time = seconds([&] { found = scanNames(view, text); });
        if (check && found != floorMatches)
            fail(QStringLiteral("the scan for %1 found different names").arg(text));
        return time;
    };
    auto searched = [&](bool check) {
        qsizetype found = 0;
        const double time = seconds([&] { found = search.matches(text).size(); });
        if (check && found != floorMatches)
            fail(QStringLiteral("the search for %1 found %2 names, the scan %3")
                     .arg(text)
                     .arg(found)
                     .arg(floorMatches));
        return time;
    };
    // drop() runs before searched() starts its clock, so dropping is not timed, but whatever the
    // next search has to prepare again is. The keystroke series below leaves drop() out, and the
    // difference between the two is the price of that preparation.
    figures.first = alternate(
        runs,
        [&](bool check) {
            search.drop();
            return searched(check);
        },
        scan);
    figures.keystroke = alternate(runs, searched, scan);
    // Read after the searches have run. The item pointers are added by capacity, not size, because
    // reserved room takes memory too: room for 1,000 pointers of 8 bytes adds 8,000 bytes.
    figures.searchBytes = search.indexBytes() + qint64(items.capacity() * sizeof(items[0]));
    figures.matches = floorMatches;
    return figures;
}

// The floor of the conversion: the same bytes read in one piece, then one pass over every byte.
Q_NEVER_INLINE quint64 readAndTouch(QFile &file)
{
    // The file stays open on return, since the caller's check compares its position with its size.
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    // The cast to uchar makes a byte of 0xFF add 255 where a signed char would add -1. Returning
    // the sum keeps the pass over the bytes from being optimised away.
    return std::accumulate(bytes.cbegin(), bytes.cend(), quint64(0),
                           [](quint64 sum, char byte) { return sum + uchar(byte); });
}

// Both sides open the file inside the timed part, so opening counts equally for each. The stream
// is attached to the file beforehand and reads nothing until then.
Medians measureConversion(const QString &dataPath, qint32 recordCount, const QByteArray &expected,
                          int runs)
{
    auto ours = [&](bool check) {
        QFile file(dataPath);
        QDataStream in(&file);
        in.setByteOrder(QDataStream::LittleEndian);
        QByteArray mlt;
        const double time = seconds([&] {
            file.open(QIODevice::ReadOnly);
            mlt = DirModel::convertDesign(in, recordCount);
        });
        // Besides equal bytes, the stream must be free of errors and at its end: the data file has
        // to hold the records of this one design and nothing after them.
        if (check && (mlt != expected || in.status() != QDataStream::Ok || !in.atEnd()))
            fail(QStringLiteral("the conversion of %1 differs from the expected bytes")
                     .arg(dataPath));
        return time;
    };
    auto floor = [&](bool check) {
        QFile file(dataPath);
        // Volatile, so that the compiler must store the sum and cannot drop the work that makes
        // it.
        volatile quint64 sum = 0;
        const double time = seconds([&] { sum = readAndTouch(file); });
        if (check && qint64(file.pos()) != file.size())
            fail(QStringLiteral("the floor did not read all of %1").arg(dataPath));
        return time;
    };
    return alternate(runs, ours, floor);
}

// Builds a store together with the answer an export of it must give. The seeds depend on
// designCount alone, so the same size gives the same fixture again. The designs are spread over 10
// x 10 subgroups: 1,000 designs make 10 in each, and since the division drops the remainder, 1,050
// make 10 as well.
ExportFixture makeExport(int designCount, const QString &storeFolder)
{
    const Catalogue catalogue = makeCatalogue(10, 10, designCount / 100, quint32(designCount) + 1);
    StoreWriter store;
    ExportFixture fixture;
    std::mt19937 random(quint32(designCount) + 2);
    for (const NameRef &subgroup : catalogue.subgroups)
        fixture.folders.append(catalogue.string(subgroup));
    forEachDesign(catalogue, [&](qsizetype group, qsizetype subgroup, qsizetype design) {
        // The same records go into the store and, through MltReference, into the expected
        // contents. That makes the expectation independent of the exporter's own conversion.
        const QList<ComponentRecord> records = designRecords(random);
        store.addDesign(catalogue.bytes(catalogue.groups[group]),
                        catalogue.bytes(catalogue.subgroups[subgroup]),
                        catalogue.bytes(catalogue.designs[design]), records);
        // The path starts at the subgroup; the group does not appear in it, because subgroups are
        // what is dragged below. files and contents grow together, so the same index in both means
        // the same design.
        fixture.files.append(catalogue.string(catalogue.subgroups[subgroup]) + QLatin1Char('/')
                             + catalogue.string(catalogue.designs[design])
                             + QStringLiteral(".mlt"));
        fixture.contents.append(MltReference::mltOf(records));
    });
    if (!store.writeTo(storeFolder))
        fail(QStringLiteral("could not write the store into %1").arg(storeFolder));
    fixture.designsPath = storeFolder + QStringLiteral("/designs.bin");

    // The payload comes from a real view loaded from the store just written, so the measured
    // exports start from what a drag would carry.
    VELKView view;
    view.loadIndex(storeFolder + QStringLiteral("/designs.idx"));
    if (!holdsCatalogue(view, catalogue))
        fail(QStringLiteral("the export catalogue did not load"));
    QList<QTreeWidgetItem *> subgroupItems;
    for (int g = 0; g < view.topLevelItemCount(); ++g) {
        for (int s = 0; s < view.topLevelItem(g)->childCount(); ++s)
            subgroupItems.append(view.topLevelItem(g)->child(s));
    }
    // mimeData() returns a new object that the caller owns; the fixture keeps it, and it is used
    // after the view is gone.
    fixture.payload.reset(view.mimeData(subgroupItems));
    if (!fixture.payload->hasFormat(DragPayload::mimeType))
        fail(QStringLiteral("the drag of the export subgroups carries no payload"));
    return fixture;
}

// The floor of the export: the same folders and the same bytes at the same paths, each file
// opened, written in one piece and closed.
Q_NEVER_INLINE void writeFloorExport(const QStringList &folders, const QStringList &files,
                                     const QList<QByteArray> &contents)
{
    // The folders come first, since opening a file for writing does not create the folder it
    // belongs in.
    for (const QString &folder : folders)
        QDir().mkdir(folder);
    for (qsizetype i = 0; i < files.size(); ++i) {
        QFile file(files[i]);
        file.open(QIODevice::WriteOnly);
        file.write(contents[i]);
        file.close();
    }
}

// True when dropFolder holds exactly the fixture's files with their contents.
bool holdsExport(const QString &dropFolder, const ExportFixture &fixture)
{
    // Works in two steps: each expected file must be there with its bytes, then the number of
    // files must match. With 1,000 files expected, a stray one makes the count 1,001 and the
    // answer false. Empty folders do not affect the result.
    for (qsizetype i = 0; i < fixture.files.size(); ++i) {
        QFile file(dropFolder + QLatin1Char('/') + fixture.files[i]);
        if (!file.open(QIODevice::ReadOnly) || file.readAll() != fixture.contents[i])
            return false;
    }
    qsizetype fileCount = 0;
    // Hidden and system entries are included so that a leftover temporary file with a leading dot
    // is counted too.
    QDirIterator it(dropFolder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++fileCount;
    }
    return fileCount == fixture.files.size();
}

namespace {

// A new empty folder under workFolder, with the disk's earlier writes settled.
QString emptyFolderIn(const QString &workFolder)
{
    // Static, so the numbers run on across all measurements of the process and no name comes
    // twice. mkpath() also succeeds on a folder that already exists, so workFolder should not hold
    // run folders from before.
    static int number = 0;
    const QString folder = workFolder + QStringLiteral("/run-%1").arg(++number);
    if (!QDir().mkpath(folder))
        fail(QStringLiteral("could not create %1").arg(folder));
    // Handles events still queued from earlier work now, before the caller starts its clock.
    QCoreApplication::processEvents();
    ::sync();
    return folder;
}

void runProcess(const QString &program, const QStringList &arguments)
{
    // Waits without a time limit. A program that cannot be started, crashes or returns anything
    // but 0 ends the benchmark with its error output.
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        fail(QStringLiteral("%1 %2 failed: %3")
                 .arg(program, arguments.join(QLatin1Char(' ')),
                      QString::fromLocal8Bit(process.readAllStandardError())));
    }
}

// Times tar -xf of archive into new empty folders; each run's tree is checked by check.
template<typename Check>
double timeTarExtract(const QString &archive, const QString &workFolder, bool checking, Check check)
{
    const QString folder = emptyFolderIn(workFolder);
    // The time includes starting the tar process. Checking and removing the tree come after it and
    // are not counted.
    const double time = seconds([&] {
        runProcess(QStringLiteral("tar"),
                   {QStringLiteral("-xf"), archive, QStringLiteral("-C"), folder});
    });
    if (checking)
        check(folder);
    QDir(folder).removeRecursively();
    return time;
}

// A tar of the tree in folder, in workFolder.
QString tarOf(const QString &folder, const QString &workFolder)
{
    const QString archive = workFolder + QStringLiteral("/tree.tar");
    // Archiving "." from inside the folder stores relative paths, so the tree can be unpacked into
    // any other folder. The archive always has the same name: a second call replaces the first,
    // and the caller removes it.
    runProcess(QStringLiteral("tar"),
               {QStringLiteral("-cf"), archive, QStringLiteral("-C"), folder, QStringLiteral(".")});
    return archive;
}

} // namespace

// Compares the export with writeFloorExport() on the same fixture. With writers = 0 the export
// goes through the folder model, as a drop does; any other value runs an ExportJob directly with
// at most that many writers.
Medians measureExport(const ExportFixture &fixture, const QString &workFolder, int runs,
                      int writers)
{
    DirModel model(fixture.designsPath);
    // Starts again with each call, so the names repeat; that works because every run removes its
    // folder before it returns.
    int dropNumber = 0;
    // Every run drops onto a new empty folder, with the disk's earlier writes settled.
    auto emptyFolder = [&] {
        const QString folder = workFolder + QStringLiteral("/drop-%1").arg(++dropNumber);
        if (!QDir().mkpath(folder))
            fail(QStringLiteral("could not create %1").arg(folder));
        QCoreApplication::processEvents();
        ::sync();
        return folder;
    };
    auto check = [&](const QString &folder, const char *side) {
        if (!holdsExport(folder, fixture))
            fail(QStringLiteral("%1 export into %2 differs from the expected files")
                     .arg(side, folder));
    };

    auto ours = [&](bool checking) {
        const QString folder = emptyFolder();
        // The index and the payload's bytes are fetched before the clock starts, so that only the
        // drop or the job is timed.
        const QModelIndex dropIndex = model.index(folder);
        if (!dropIndex.isValid())
            fail(QStringLiteral("the folder model has no index for %1").arg(folder));
        bool exported = false;
        const QByteArray payload = fixture.payload->data(DragPayload::mimeType);
        const double time = seconds([&] {
            if (writers == 0) {
                // Row and column -1 are Qt's way of saying that the drop landed on the item
                // itself, here the new folder.
                exported = model.dropMimeData(fixture.payload.get(), Qt::CopyAction, -1, -1,
                                              dropIndex);
            } else {
                ExportJob job(fixture.designsPath, folder, payload);
                job.setMaxWriters(writers);
                exported = job.run();
            }
        });
        if (!exported)
            fail(QStringLiteral("the drop failed: %1").arg(model.lastDropFailures().join(", ")));
        if (checking)
            check(folder, "our");
        QDir(folder).removeRecursively();
        return time;
    };
    auto floor = [&](bool checking) {
        // Ends in a slash so that the fixture's relative paths can be appended as they are. All
        // full paths are built before the timing, which leaves only file system work in the floor.
        const QString folder = emptyFolder() + QLatin1Char('/');
        QStringList folders, files;
        for (const QString &relative : fixture.folders)
            folders.append(folder + relative);
        for (const QString &relative : fixture.files)
            files.append(folder + relative);
        const double time = seconds([&] { writeFloorExport(folders, files, fixture.contents); });
        if (checking)
            check(folder, "the floor's");
        QDir(folder).removeRecursively();
        return time;
    };
    return alternate(runs, ours, floor);
}


// Exports the fixture once, packs the result and times only the unpacking. The exported tree is
// removed before the first extraction, so that it does not stay on the disk beside the copies.
double measureTarExtract(const ExportFixture &fixture, const QString &workFolder, int runs)
{
    const QString dropped = emptyFolderIn(workFolder);
    ExportJob job(fixture.designsPath, dropped, fixture.payload->data(DragPayload::mimeType));
    if (!job.run())
        fail(QStringLiteral("the export for the tar failed"));
    const QString archive = tarOf(dropped, workFolder);
    QDir(dropped).removeRecursively();
    const auto check = [&](const QString &folder) {
        if (!holdsExport(folder, fixture))
            fail(QStringLiteral("tar -xf into %1 differs from the expected files").arg(folder));
    };
    // This first extraction is checked and its time thrown away: with 5 runs tar unpacks six
    // times, and the median is of the last five.
    timeTarExtract(archive, workFolder, true, check);
    QList<double> times;
    for (int run = 0; run < runs; ++run)
        times.append(timeTarExtract(archive, workFolder, false, check));
    QFile::remove(archive);
    return median(times);
}

// Times velk-export as a whole process against tar -xf, which is a process too, so both figures
// include starting a program. The first export serves as the reference: it fills the archive and
// gives the lines that later trees must match. The check therefore shows that runs agree with each
// other, not that they agree with the store.
Medians measureCommandLineExport(const QString &storeFolder, const QString &workFolder, int runs)
{
    const QString reference = emptyFolderIn(workFolder);
    runProcess(QStringLiteral(VELK_EXPORT),
               {QStringLiteral("--store"), storeFolder, QStringLiteral("export"),
                QStringLiteral("--to"), reference, QStringLiteral("--all")});
    const QString archive = tarOf(reference, workFolder);
    // Has to be read before the reference tree is removed on the next line.
    const QStringList expected = FolderTree::linesOf(reference);
    QDir(reference).removeRecursively();
    const auto check = [&](const QString &folder) {
        if (FolderTree::linesOf(folder) != expected)
            fail(QStringLiteral("%1 differs from velk-export's first tree").arg(folder));
    };
    auto ours = [&](bool checking) {
        const QString folder = emptyFolderIn(workFolder);
        const double time = seconds([&] {
            runProcess(QStringLiteral(VELK_EXPORT),
                       {QStringLiteral("--store"), storeFolder, QStringLiteral("export"),
                        QStringLiteral("--to"), folder, QStringLiteral("--all")});
        });
        if (checking)
            check(folder);
        QDir(folder).removeRecursively();
        return time;
    };
    auto floor = [&](bool checking) {
        return timeTarExtract(archive, workFolder, checking, check);
    };
    const Medians times = alternate(runs, ours, floor);
    QFile::remove(archive);
    return times;
}

// Measures the smallest drop, a single design, where the fixed costs around an export weigh most.
// The payload names the design itself and no subgroup, so the file lands directly in the drop
// folder. The fixed seed gives the same records in every run of the benchmark.
Medians measureOneDesign(const QString &workFolder, int runs)
{
    std::mt19937 random(7);
    const QList<ComponentRecord> records = designRecords(random);
    StoreWriter store;
    store.addDesign("G", "S", "Design", records);
    const QString storeFolder = workFolder + QStringLiteral("/one-design-store");
    if (!store.writeTo(storeFolder))
        fail(QStringLiteral("could not write the store into %1").arg(storeFolder));
    const QByteArray expected = MltReference::mltOf(records);
    DragPayload payload;
    payload.writeDesign(QStringLiteral("Design"), qint32(records.size()), 0);
    const std::unique_ptr<QMimeData> data(payload.toMimeData());
    DirModel model(storeFolder + QStringLiteral("/designs.bin"));

    const auto check = [&](const QString &folder) {
        QFile file(folder + QStringLiteral("/Design.mlt"));
        if (!file.open(QIODevice::ReadOnly) || file.readAll() != expected)
            fail(QStringLiteral("the one design's file in %1 is not as expected").arg(folder));
    };
    auto ours = [&](bool checking) {
        const QString folder = emptyFolderIn(workFolder);
        // Looking up the folder's index is left out of the time, as in measureExport().
        const QModelIndex index = model.index(folder);
        const double time = seconds([&] {
            if (!model.dropMimeData(data.get(), Qt::CopyAction, -1, -1, index))
                fail(QStringLiteral("the drop of one design failed"));
        });
        if (checking)
            check(folder);
        QDir(folder).removeRecursively();
        return time;
    };
    auto floor = [&](bool checking) {
        const QString folder = emptyFolderIn(workFolder);
        const double time = seconds([&] {
            QFile file(folder + QStringLiteral("/Design.mlt"));
            file.open(QIODevice::WriteOnly);
            file.write(expected);
            file.close();
        });
        if (checking)
            check(folder);
        QDir(folder).removeRecursively();
        return time;
    };
    return alternate(runs, ours, floor);
}

namespace {

// Whether the survey found every folder of the fixture, and expectedFiles files in the state
// expected.
bool surveyed(const ExportPreview &preview, const ExportFixture &fixture,
              ExportPreview::State files, qsizetype expectedFiles)
{
    const QList<ExportPreview::Entry> &entries = preview.entries();
    qsizetype fileCount = 0;
    for (const ExportPreview::Entry &entry : entries) {
        if (!entry.isFolder) {
            if (entry.state != files)
                return false;
            ++fileCount;
        }
    }
    // The set counts a repeated folder name once, as the file system would. With 100 folders and
    // 1,000 files expected there must be 1,100 entries: 1,100 less 1,000 files leaves the 100
    // folders. Folders are compared by number, not by name.
    const QSet<QString> folders(fixture.folders.cbegin(), fixture.folders.cend());
    return fileCount == expectedFiles && entries.size() - fileCount == folders.size();
}

} // namespace

// Sets the cost of a survey beside that of the export it describes, in three cases: a new folder
// surveyed for what is there, a new folder with everything listed, and a folder that already holds
// the export.
SurveyFigures measureSurvey(const ExportFixture &fixture, const QString &workFolder, int runs)
{
    const QByteArray payload = fixture.payload->data(DragPayload::mimeType);
    const auto survey = [&](const QString &folder, ExportPreview::Scope scope,
                            ExportPreview::State expected, bool checking) {
        // A new preview for every run, built outside the timed part, so no run can profit from the
        // entries of an earlier one.
        ExportPreview preview(ExportRequest(fixture.designsPath, payload, folder), scope);
        bool done = false;
        const double time = seconds([&] { done = preview.survey(); });
        // A survey of what is there names no file in a new folder.
        const qsizetype files = scope == ExportPreview::Scope::WhatIsThere
                && expected == ExportPreview::State::New
            ? 0
            : fixture.files.size();
        // A survey that reports failure ends the benchmark in every run; its entries are compared
        // only in the checking ones.
        if (!done || (checking && !surveyed(preview, fixture, expected, files)))
            fail(QStringLiteral("the survey of %1 did not find what the export makes").arg(folder));
        return time;
    };
    const auto exportInto = [&](const QString &folder, bool checking) {
        ExportJob job(fixture.designsPath, folder, payload);
        bool exported = false;
        const double time = seconds([&] { exported = job.run(); });
        if (!exported || (checking && !holdsExport(folder, fixture)))
            fail(QStringLiteral("the export into %1 differs from the expected files").arg(folder));
        return time;
    };
    const auto exportOnto = [&](bool checking) {
        const QString folder = emptyFolderIn(workFolder);
        const double time = exportInto(folder, checking);
        QDir(folder).removeRecursively();
        return time;
    };

    SurveyFigures figures;
    const auto surveyOfEmpty = [&](ExportPreview::Scope scope) {
        // scope is captured by value because it is a parameter of the outer lambda and is gone by
        // the time alternate() calls the inner one. The other captures are locals of
        // measureSurvey() and outlive the runs.
        return [&, scope](bool checking) {
            const QString folder = emptyFolderIn(workFolder);
            const double time = survey(folder, scope, ExportPreview::State::New, checking);
            // A survey may only look: even one folder made in the target fails the check.
            if (checking && !QDir(folder).isEmpty())
                fail(QStringLiteral("the survey wrote into %1").arg(folder));
            QDir(folder).removeRecursively();
            return time;
        };
    };
    figures.empty = alternate(runs, surveyOfEmpty(ExportPreview::Scope::WhatIsThere), exportOnto);
    figures.listing = alternate(runs, surveyOfEmpty(ExportPreview::Scope::Everything), exportOnto);
    // This folder is kept through all runs of the third case. The survey must find every file
    // identical, and the export goes onto its own earlier result, which must leave the same files
    // with the same contents and none besides, or the next check fails.
    const QString exported = emptyFolderIn(workFolder);
    exportInto(exported, true);
    figures.exported = alternate(
        runs,
        [&](bool checking) {
            return survey(exported, ExportPreview::Scope::WhatIsThere,
                          ExportPreview::State::Identical, checking);
        },
        [&](bool checking) { return exportInto(exported, checking); });
    QDir(exported).removeRecursively();
    return figures;
}
