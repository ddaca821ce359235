// velkbench: how fast the catalogue loads, designs convert and drops export, each measured side
// by side with the floor: the fastest this machine and toolkit do the same work.
//
//   velkbench                 the full run, two or three minutes
//   velkbench --quick         smaller sizes, three runs per figure
//   velkbench --only NAME     one scenario: load (with the reload), memory, convert, export,
//                             find, existing (the survey before an export) or archive
//                             (repeatable); floor, the export against its raw floor, and
//                             writers, the export job by its most writers, run only when asked
//                             for (bench/floor runs them on tmpfs and ext4)
//   velkbench --size N        that size instead of the scenario's own sizes
//   velkbench --runs N        timed runs per figure (default 7)
//   velkbench --work-dir DIR  where the stores and the exports go (default: a temporary folder)
//   velkbench --write-store grouped|interleaved|random N FOLDER
//                             writes the index load's store of N designs into FOLDER
//   velkbench --write-export-store typical|one-folder|many-small-folders N FOLDER
//                             writes the floor scenario's store of N designs into FOLDER
//
// Every figure is the median of its runs. Before its timed runs each figure runs ours and the
// floor once untimed, which warms the caches and checks that both did the same work. The table
// goes to standard output as Markdown, progress to standard error. The header gives the load
// average at the start: other work on the machine shows in every figure.
//
// To profile one side, run a single figure under callgrind and collect only inside it, e.g.
//   valgrind --tool=callgrind --toggle-collect='VELKView::loadIndex*'
//       velkbench --only load --size 100000 --runs 1
// (the floors are buildFloorTree, readAndTouch and writeFloorExport).
//
// The sections live in files of their own: timing (medians, memory), stores (catalogues, store
// shapes, records, the floor's tree), scenarios (each measurement) and report (the table).

#include "archivebench.h"
#include "floorcomparison.h"
#include "report.h"
#include "scenarios.h"
#include "stores.h"
#include "timing.h"

#include "catalogueheap.h"
#include "exportjob.h"
#include "mltreference.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>

namespace {

// One line of the main table. The two sides arrive as finished text with their units, since a row
// may hold times, bytes per design or megabytes; ratio and goal stay numbers because the final
// table still compares them.
struct Row
{
    QString scenario;
    QString size;
    QString ours;
    QString floor;
    double ratio = 0;
    // The highest ratio that passes. 1.25 lets ours take a quarter more than the floor, 0.5 asks
    // for half of the floor's figure or less.
    double goal = 0;
};

// Keeps the medians as raw seconds, which Row no longer has, so that the growth table can divide
// them by the number of designs after all sizes have run.
struct GrowthRow
{
    QString scenario;
    qint64 designs = 0;
    Medians times;
};

struct Options
{
    bool quick = false;
    int runs = 7;
    // Unset means the scenario's own sizes. What it counts depends on the scenario: records for
    // the conversion, designs for the others.
    std::optional<qint64> size;
    QStringList only;
    QString workDir;

    // With no --only given, every scenario asked about here is wanted. The floor and writers
    // scenarios must therefore not be tested with this method, or they would join each full run.
    bool wants(const char *scenario) const
    {
        return only.isEmpty() || only.contains(QLatin1String(scenario));
    }
    // A size given by hand wins over --quick, and the list then has that one entry.
    QList<qint64> sizes(QList<qint64> full, QList<qint64> quickSizes) const
    {
        return size ? QList<qint64>{*size} : quick ? quickSizes : full;
    }
};

// Options apply from left to right and later ones overwrite earlier ones: "--quick --runs 5" makes
// 5 runs, while "--runs 5 --quick" ends with 3. Only --only adds up, one scenario each time.
Options parseOptions(const QStringList &arguments)
{
    Options options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // An option that lacks its value fails this test in every branch that needs one, so a
        // trailing "--runs" ends in the unknown option message instead of reading past the list.
        const bool hasValue = i + 1 < arguments.size();
        if (argument == QLatin1String("--quick")) {
            options.quick = true;
            options.runs = 3;
        } else if (argument == QLatin1String("--runs") && hasValue) {
            // toInt gives 0 for text that is no number, so such a value, 0 or a negative one
            // becomes a single run. The medians need at least one time.
            options.runs = std::max(1, arguments[++i].toInt());
        } else if (argument == QLatin1String("--size") && hasValue) {
            // Text that is no number becomes 0 here, which checkSize later refuses as smaller than
            // its unit.
            options.size = arguments[++i].toLongLong();
        } else if (argument == QLatin1String("--only") && hasValue) {
            options.only.append(arguments[++i]);
        } else if (argument == QLatin1String("--work-dir") && hasValue) {
            options.workDir = arguments[++i];
        } else {
            fail(QStringLiteral("unknown option %1; see the top of bench/velkbench.cpp")
                     .arg(argument));
        }
    }
    // Names are checked once parsing is done, so a misspelt scenario stops the program instead of
    // quietly measuring nothing. A new scenario has to be added to this list and to the message
    // below it.
    for (const QString &scenario : options.only) {
        if (!QStringList{"load", "memory", "convert", "export", "find", "existing", "archive",
                         "floor", "writers"}
                 .contains(scenario))
            fail(QStringLiteral("unknown scenario %1 (load, memory, convert, export, find, "
                                "existing, archive, floor, writers)")
                     .arg(scenario));
    }
    return options;
}

// The unit keeps the sizes divisible into equal parts. For the index load it is 10,000, the 100
// groups of 100 subgroups: 20,000 designs put 2 in each subgroup, while 25,000 leave a remainder
// of 5,000 and are refused. The upper limit matters because callers narrow the size to int
// afterwards.
void checkSize(qint64 size, qint64 unit, const char *scenario)
{
    if (size < unit || size % unit != 0 || size > std::numeric_limits<qint32>::max())
        fail(QStringLiteral("%1 sizes are multiples of %2").arg(scenario).arg(unit));
}

// Each wanted scenario writes its store into a folder of its own, measures, collects rows and
// notes, and removes the folder again. The tables are printed only after the last scenario, so a
// run that stops early leaves no partial table from here.
int runBenchmarks(const Options &options)
{
    const QString startDate = QDateTime::currentDateTime().toString(Qt::ISODate);
    // Read before any work starts, because the benchmark's own runs would raise the load average
    // and hide what else the machine was doing.
    const QString startLoad = loadAverage();
    // QTemporaryDir replaces the XXXXXX with random characters and deletes the folder in its
    // destructor. The object must therefore live until the end of this function, and a --work-dir
    // folder itself stays, losing only the subfolder made here.
    QTemporaryDir temporary(options.workDir.isEmpty()
                                ? QDir::tempPath() + QStringLiteral("/velkbench-XXXXXX")
                                : options.workDir + QStringLiteral("/velkbench-XXXXXX"));
    if (!temporary.isValid())
        fail(QStringLiteral("could not create a work folder"));
    const QString work = temporary.path();
    benchFolder = work;

    QList<Row> rows;
    // Only the index load and the plain export add to this list, the two measurements taken at
    // several sizes whose time per design is compared.
    QList<GrowthRow> growth;
    QStringList notes;
    // Rounding to two digits happens for the progress line alone; the stored row keeps the full
    // ratio for the comparison with the goal.
    auto addRow = [&](const QString &scenario, const QString &size, const QString &ours,
                      const QString &floor, double ratio, double goal) {
        rows.append({scenario, size, ours, floor, ratio, goal});
        progress(markdownRow({scenario, size, ours, floor, QString::number(ratio, 'f', 2)}));
    };

    const QList<qint64> loadSizes = options.sizes({10000, 100000, 1000000}, {10000, 100000});
    for (qint64 designs : loadSizes)
        checkSize(designs, 10000, "index load");

    // Load and memory share this loop because both read the same index, so one written store
    // serves the two of them. The catalogue is made once per size and only the order of its
    // records changes with the shape.
    if (options.wants("load") || options.wants("memory")) {
        for (qint64 designs : loadSizes) {
            const Catalogue catalogue = loadCatalogue(int(designs));
            const QString size = number(designs) + QStringLiteral(" designs");
            std::optional<Footprint> floorMemory; // the floor's tree is the same in every shape
            for (StoreShape shape :
                 {StoreShape::Grouped, StoreShape::Interleaved, StoreShape::Random}) {
                const QString folder = work + QStringLiteral("/load-%1").arg(designs);
                if (!indexOnlyStore(catalogue, shape).writeTo(folder))
                    fail(QStringLiteral("could not write the store into %1").arg(folder));
                const QString indexPath = folder + QStringLiteral("/designs.idx");
                const QString scenario = QStringLiteral("1 Index load, %1").arg(shapeName(shape));
                if (options.wants("load")) {
                    const Medians times = measureLoad(catalogue, indexPath, options.runs);
                    // The goal is the same for all three shapes, so an index with scattered groups
                    // gets no more time against the floor than a grouped one.
                    addRow(scenario, size, duration(times.ours), duration(times.floor),
                           times.ours / times.floor, 1.25);
                    growth.append({scenario, designs, times});
                    // The reload is measured for one shape only and reported as a note, so it has
                    // no goal and cannot appear among the figures over goal.
                    if (shape == StoreShape::Grouped) {
                        const Medians again = measureReload(catalogue, indexPath, options.runs);
                        notes.append(QStringLiteral("1 Index reload, grouped, %1: ours %2, floor "
                                                    "%3 (%4).")
                                         .arg(size, duration(again.ours), duration(again.floor))
                                         .arg(again.ours / again.floor, 0, 'f', 2));
                    }
                }
                if (options.wants("memory")) {
                    const Footprint ours = childGrowth(QStringLiteral("ours"), int(designs),
                                                       indexPath);
                    // Measured in the round of the first shape and reused by the other two. The
                    // variable belongs to the size loop, so the next size measures its own floor.
                    if (!floorMemory)
                        floorMemory = childGrowth(QStringLiteral("floor"), int(designs), indexPath);
                    const Footprint floor = *floorMemory;
                    // Dividing by the designs makes sizes comparable: 8,000,000 bytes for 100,000
                    // designs read as 80.0 B/design.
                    auto bytesPerDesign = [designs](qint64 bytes) {
                        return QStringLiteral("%1 B/design")
                            .arg(double(bytes) / double(designs), 0, 'f', 1);
                    };
                    const QString memory =
                        QStringLiteral("1 Index memory, %1").arg(shapeName(shape));
                    addRow(memory + QStringLiteral(", heap"), size, bytesPerDesign(ours.heap),
                           bytesPerDesign(floor.heap), double(ours.heap) / double(floor.heap),
                           1.25);
                    addRow(memory + QStringLiteral(", resident"), size,
                           bytesPerDesign(ours.resident), bytesPerDesign(floor.resident),
                           double(ours.resident) / double(floor.resident), 1.25);
                }
                // The three shapes of a size share one folder name, so each store has to be gone
                // before the next one is written there.
                QDir(folder).removeRecursively();
            }
        }
    }

    if (options.wants("convert")) {
        // The size counts component records here, and all of them go into a single design.
        const qint64 recordCount = options.size.value_or(options.quick ? 200000 : 2000000);
        checkSize(recordCount, 1000, "conversion");
        struct Case
        {
            const char *name;
            int distinct;
            Values values;
            double goal;
        };
        // The cases have equally many records and differ in how these repeat or collide. In the
        // third, 2,000,000 records spread over at most 120,000 bucket keys, so a key is shared by
        // about 17 of them on average, which tests lookups among entries that differ but land
        // together.
        const Case cases[] = {
            {"1,000 distinct", 1000, Values::Wide, 2.5},
            {"all distinct", 0, Values::Wide, 4},
            {"all distinct, 120,000 keys", 0, Values::Narrow, 4},
        };
        for (const Case &conversion : cases) {
            // The fixed seed gives the same records at each start of the program, so that figures
            // of two runs can be set side by side.
            const QList<ComponentRecord> records =
                conversionRecords(int(recordCount), conversion.distinct, conversion.values, 11);
            StoreWriter store;
            store.addDesign("Conversion", "Records", "Design", records);
            const QString folder = work + QStringLiteral("/convert");
            if (!store.writeTo(folder))
                fail(QStringLiteral("could not write the store into %1").arg(folder));
            const QString dataPath = folder + QStringLiteral("/designs.bin");
            // Worked out from the records in memory, not from the file just written, and outside
            // the measurement, so its cost is in neither side's time.
            const QByteArray expected = MltReference::mltOf(records);
            const Medians times = measureConversion(dataPath, qint32(recordCount), expected,
                                                    options.runs);
            const QString scenario = QStringLiteral("2 Conversion, %1").arg(conversion.name);
            addRow(scenario, number(recordCount) + QStringLiteral(" records"), duration(times.ours),
                   duration(times.floor), times.ours / times.floor, conversion.goal);
            const double megabytes = double(QFileInfo(dataPath).size()) / 1e6;
            // Rates come from the medians: 2,000,000 records in 0.05 s are 40.0 M records/s. The
            // entry count comes from the size of the expected output, 4 bytes and then 12 for each
            // entry, so 12,004 bytes mean 1,000 entries.
            notes.append(QStringLiteral("%1: ours %2 M records/s (%3 MB/s of records, %4 "
                                        "distinct entries out), floor %5 MB/s.")
                             .arg(scenario)
                             .arg(double(recordCount) / times.ours / 1e6, 0, 'f', 1)
                             .arg(megabytes / times.ours, 0, 'f', 0)
                             .arg(number((expected.size() - 4) / 12))
                             .arg(megabytes / times.floor, 0, 'f', 0));
            QDir(folder).removeRecursively();
        }
    }

    if (options.wants("export")) {
        const QString one = work + QStringLiteral("/one-design");
        // One design is a very short job whose time scatters, so its median rests on 30 times the
        // runs: the default of 7 becomes 210.
        const Medians oneDesign = measureOneDesign(one, std::max(options.runs, 1) * 30);
        notes.append(QStringLiteral("3 Export, one design: ours %1, floor %2 (%3).")
                         .arg(duration(oneDesign.ours), duration(oneDesign.floor))
                         .arg(oneDesign.ours / oneDesign.floor, 0, 'f', 2));
        QDir(one).removeRecursively();

        const int cores = QThread::idealThreadCount();
        const QList<qint64> exportSizes = options.sizes({1000, 10000, 100000}, {1000, 10000});
        for (qint64 designs : exportSizes) {
            checkSize(designs, 100, "export");
            const QString folder = work + QStringLiteral("/export-%1").arg(designs);
            const QString storeFolder = folder + QStringLiteral("/store");
            // The store lies inside the folder that the exports use, so the single removal at the
            // end of the round clears both. All measurements of this size share the fixture.
            const ExportFixture fixture = makeExport(int(designs), storeFolder);
            const QString size = number(designs) + QStringLiteral(" designs");
            const Medians times = measureExport(fixture, folder, options.runs);
            // The limit depends on the size: below 10,000 designs ours may take 1.5 times as long
            // as the floor, from 10,000 on it has to finish in 0.6 of the floor's time.
            addRow(QStringLiteral("3 Export"), size, duration(times.ours), duration(times.floor),
                   times.ours / times.floor, designs >= 10000 ? 0.6 : 1.5);
            growth.append({QStringLiteral("3 Export"), designs, times});
            // tar is timed by itself after the export. Its row reuses the median of ours from
            // above, so these two did not take turns as the sides of the other rows do.
            const double tar = measureTarExtract(fixture, folder, options.runs);
            addRow(QStringLiteral("3 Export against tar -xf"), size, duration(times.ours),
                   duration(tar), times.ours / tar, 0.7);
            QStringList curve;
            // Each point measures the floor again along with ours, so its ratio compares two sides
            // timed in the same stretch and not against a floor from minutes before.
            for (int writers : {1, 2, 4, 8}) {
                const Medians point = measureExport(fixture, folder, options.runs, writers);
                curve.append(QStringLiteral("%1: %2 (%3)")
                                 .arg(writers)
                                 .arg(duration(point.ours))
                                 .arg(point.ours / point.floor, 0, 'f', 2));
            }
            notes.append(QStringLiteral("3 Export, %1, by the number of writers (time, ratio to "
                                        "the floor): %2.")
                             .arg(size, curve.join(QStringLiteral(", "))));
            // The command line program is compared only at the last size, which is the largest of
            // the built-in lists, or the one given with --size.
            if (designs == exportSizes.constLast()) {
                const Medians command = measureCommandLineExport(storeFolder, folder, options.runs);
                addRow(QStringLiteral("3 velk-export --all against tar -xf"), size,
                       duration(command.ours), duration(command.floor),
                       command.ours / command.floor, 0.7);
            }
            QDir(folder).removeRecursively();
        }
        notes.append(
            QStringLiteral("3 Export: the drop uses %1 writers on this machine's %2 cores.")
                .arg(ExportJob::defaultMaxWriters())
                .arg(cores));
    }

    if (options.wants("existing")) {
        for (qint64 designs : options.sizes({100000}, {10000})) {
            checkSize(designs, 100, "existing");
            const QString folder = work + QStringLiteral("/existing-%1").arg(designs);
            const ExportFixture fixture = makeExport(int(designs),
                                                     folder + QStringLiteral("/store"));
            const QString size = number(designs) + QStringLiteral(" designs");
            // In these figures the floor's place is taken by the export that the survey precedes.
            // A goal of 0.1 thus means that looking first may cost a tenth of the export itself,
            // and the listing may cost half.
            const SurveyFigures survey = measureSurvey(fixture, folder, options.runs);
            addRow(QStringLiteral("5 Survey before an export, against the export, no file there"),
                   size, duration(survey.empty.ours), duration(survey.empty.floor),
                   survey.empty.ours / survey.empty.floor, 0.1);
            addRow(QStringLiteral("5 Dry run's listing, against the export, no file there"), size,
                   duration(survey.listing.ours), duration(survey.listing.floor),
                   survey.listing.ours / survey.listing.floor, 0.5);
            notes.append(
                QStringLiteral("5 Survey, %1, every file there already with the same "
                               "bytes: survey %2, export over them %3 (%4).")
                    .arg(size, duration(survey.exported.ours), duration(survey.exported.floor))
                    .arg(survey.exported.ours / survey.exported.floor, 0, 'f', 2));
            QDir(folder).removeRecursively();
        }
    }

    if (options.wants("find")) {
        for (qint64 designs : loadSizes) {
            const Catalogue catalogue = loadCatalogue(int(designs));
            const QString folder = work + QStringLiteral("/find-%1").arg(designs);
            if (!indexOnlyStore(catalogue, StoreShape::Grouped).writeTo(folder))
                fail(QStringLiteral("could not write the store into %1").arg(folder));
            const QString size = number(designs) + QStringLiteral(" designs");
            // A piece of a design's name in plain letters, which the floor finds as ours does,
            // and a piece no name holds.
            QString piece;
            // Starts at the middle design and moves on until a name fits. "abcdef" yields "cde"
            // and ends the loop; "ab-cde" yields "-cd", which is cleared, so the next name is
            // tried. A name of two characters or fewer yields nothing and is passed over as well.
            // The loop relies on a fitting name in the second half of the catalogue.
            for (qsizetype d = designs / 2; piece.isEmpty(); ++d) {
                piece = catalogue.string(catalogue.designs[d]).mid(2, 3);
                // isLetter alone would also accept accented letters, which the Latin-1 names can
                // hold, so the code is limited to ASCII first.
                if (!std::all_of(piece.cbegin(), piece.cend(),
                                 [](QChar c) { return c.unicode() < 0x80 && c.isLetter(); }))
                    piece.clear();
            }
            for (const QString &text : {piece, QStringLiteral("needle")}) {
                const FindFigures find = measureFind(folder + QStringLiteral("/designs.idx"), text,
                                                     options.runs);
                const QString scenario =
                    QStringLiteral("4 Find \"%1\" (%2 matches)").arg(text, number(find.matches));
                // The first search is allowed three times the floor's time, while each later
                // keystroke must be no slower than the floor.
                addRow(scenario + QStringLiteral(", first search"), size, duration(find.first.ours),
                       duration(find.first.floor), find.first.ours / find.first.floor, 3);
                addRow(scenario + QStringLiteral(", keystroke"), size,
                       duration(find.keystroke.ours), duration(find.keystroke.floor),
                       find.keystroke.ours / find.keystroke.floor, 1);
                // The memory row does not name the text searched for, so it is added in one of the
                // two rounds only; otherwise each size would list it twice.
                if (text == piece) {
                    addRow(QStringLiteral("4 Find memory, against the catalogue's heap"), size,
                           QStringLiteral("%1 MB").arg(double(find.searchBytes) / 1e6, 0, 'f', 1),
                           QStringLiteral("%1 MB").arg(double(find.catalogueBytes) / 1e6, 0, 'f',
                                                       1),
                           double(find.searchBytes) / double(find.catalogueBytes), 0.15);
                }
            }
            QDir(folder).removeRecursively();
        }
        notes.append(QStringLiteral("4 Find: goals of 50 ms a keystroke and 300 ms for the first "
                                    "search on 1,000,000 designs; the floor is QString::contains, "
                                    "letter case aside, over every item's text."));
    }

    if (options.wants("archive")) {
        const qint64 designs = options.size.value_or(options.quick ? 10000 : 100000);
        checkSize(designs, 100, "archive");
        const QString folder = work + QStringLiteral("/archive-%1").arg(designs);
        const QString storeFolder = folder + QStringLiteral("/store");
        // Only the store on disk is needed, so the returned fixture is dropped; the measurement
        // below is given the folder.
        makeExport(int(designs), storeFolder);
        for (const ArchivePair &pair : archivePairs()) {
            const Medians times = measureArchiveExport(storeFolder, folder, pair, options.runs);
            // The label shows the pair's command without its last two words: of a list of five,
            // the first three appear, joined by spaces.
            addRow(
                QStringLiteral("5 velk-export --archive *%1 against --to, then %2")
                    .arg(pair.suffix,
                         pair.archiveOf.mid(0, pair.archiveOf.size() - 2).join(QLatin1Char(' '))),
                number(designs) + QStringLiteral(" designs"), duration(times.ours),
                duration(times.floor), times.ours / times.floor, 0.5);
        }
        QDir(folder).removeRecursively();
    }
    QStringList floorTable;
    // Looks into the list directly instead of calling wants(), which would also say yes when no
    // scenario was named.
    if (options.only.contains(QLatin1String("floor"))) {
        floorTable = measureAgainstRawFloor(options.sizes({10000, 100000, 1000000}, {10000}), work,
                                            options.runs);
    }
    QStringList writerTable;
    if (options.only.contains(QLatin1String("writers"))) {
        writerTable = measureWriterCurve(options.sizes({10000, 100000}, {10000}), work,
                                         options.runs);
    }

    // qPrintable points into a temporary that lives until the end of the whole statement. These
    // calls must stay inside the printf and not be stored in variables first.
    std::printf("VELK Extractor benchmarks, %s; %d cores (%s), load average %s at the start; "
                "Qt %s; median of %d runs\n\n",
                qPrintable(startDate), QThread::idealThreadCount(), qPrintable(cpuName()),
                qPrintable(startLoad), qVersion(), options.runs);
    std::printf("%s\n%s\n",
                qPrintable(markdownRow({"Scenario", "Size", "Ours", "Floor", "Ratio", "Goal"})),
                qPrintable(markdownRow({"---", "---:", "---:", "---:", "---:", "---:"})));
    QStringList over;
    for (const Row &row : rows) {
        // Compares the unrounded ratio, and only a larger one counts. A ratio of 1.254 against a
        // goal of 1.25 is printed as 1.25 and still marked as over, while exactly 1.25 passes.
        const bool overGoal = row.ratio > row.goal;
        if (overGoal)
            over.append(row.scenario + QStringLiteral(", ") + row.size);
        std::printf("%s\n",
                    qPrintable(
                        markdownRow({row.scenario, row.size, row.ours, row.floor,
                                     QString::number(row.ratio, 'f', 2)
                                         + (overGoal ? QStringLiteral(" (over)") : QString()),
                                     QStringLiteral("≤ %1").arg(row.goal)})));
    }
    if (!growth.isEmpty()) {
        std::printf("\n%s\n%s\n",
                    qPrintable(markdownRow({"Growth", "Size", "Ours per design", "Floor per design",
                                            "Ours per design vs smallest size"})),
                    qPrintable(markdownRow({"---", "---:", "---:", "---:", "---:"})));
        for (const GrowthRow &row : growth) {
            // The first row of the same scenario is the smallest size, as the built-in sizes run
            // upwards. The search finds the row itself at the latest, so the result can be
            // dereferenced. Shapes have scenario names of their own and are not mixed.
            const auto first =
                std::find_if(growth.cbegin(), growth.cend(),
                             [&](const GrowthRow &g) { return g.scenario == row.scenario; });
            // A value near 1 means that time grows in step with the designs. If 10,000 take 0.01 s
            // and 1,000,000 take 1.5 s, that is 1 µs against 1.5 µs per design, printed as 1.50.
            const double perDesignNow = row.times.ours / double(row.designs);
            const double perDesignFirst = first->times.ours / double(first->designs);
            std::printf("%s\n",
                        qPrintable(markdownRow(
                            {row.scenario, number(row.designs) + QStringLiteral(" designs"),
                             perDesign(row.times.ours, row.designs),
                             perDesign(row.times.floor, row.designs),
                             QString::number(perDesignNow / perDesignFirst, 'f', 2)})));
        }
    }
    if (!floorTable.isEmpty())
        std::printf("\n5 Export against the raw floor (seconds, medians)\n\n%s\n",
                    qPrintable(floorTable.join(QLatin1Char('\n'))));
    if (!writerTable.isEmpty())
        std::printf("\n6 The export job by its most writers (seconds, medians)\n\n%s\n",
                    qPrintable(writerTable.join(QLatin1Char('\n'))));
    std::printf("\n");
    for (const QString &note : notes)
        std::printf("%s\n", qPrintable(note));
    std::printf("Over goal: %s\n",
                over.isEmpty() ? "none" : qPrintable(over.join(QStringLiteral("; "))));
    // Figures over their goal do not change the exit code; a script has to read the "Over goal"
    // line.
    return 0;
}

// The index-only store of the load, of that shape and size, into folder: bench/startup times
// the real program on it.
int writeStore(const QString &shapeArgument, qint64 designs, const QString &folder)
{
    checkSize(designs, 10000, "index load");
    // The keys are the spellings accepted on the command line. The message below repeats them, so
    // a new shape belongs in both places.
    const QMap<QString, StoreShape> shapes = {{QStringLiteral("grouped"), StoreShape::Grouped},
                                              {QStringLiteral("interleaved"),
                                               StoreShape::Interleaved},
                                              {QStringLiteral("random"), StoreShape::Random}};
    // Must come before the lookup: value() returns a default StoreShape for an unknown key, which
    // is Grouped, and a misspelt shape would silently write the wrong store.
    if (!shapes.contains(shapeArgument))
        fail(QStringLiteral("unknown shape %1 (grouped, interleaved, random)").arg(shapeArgument));
    // Nothing removes this store afterwards, unlike those of the benchmark, since it is made for
    // use by another program.
    if (!indexOnlyStore(loadCatalogue(int(designs)), shapes.value(shapeArgument)).writeTo(folder))
        fail(QStringLiteral("could not write the store into %1").arg(folder));
    return 0;
}

} // namespace

// The three special modes need exactly five arguments, the program's name included. With one
// missing, as in "--write-store random 10000", the call falls through to parseOptions, which
// rejects it as an unknown option.
int main(int argc, char *argv[])
{
    // Ours and the floor on the heap the tool sets up for itself.
    CatalogueHeap::mergeBlocksAsFreed();
    // Has to happen before the QApplication is constructed, since that is when Qt picks its
    // platform plugin. Offscreen lets the benchmark run without a display; a platform already
    // chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // Takes the side, the number of designs and the index path, the same three in the same order
    // that childGrowth is given. It comes after the heap setup above, so a process started this
    // way has the same heap settings as the main run.
    if (arguments.size() == 5 && arguments[1] == QLatin1String("--memory-child"))
        return memoryChild(arguments[2], arguments[3].toInt(), arguments[4]);
    if (arguments.size() == 5 && arguments[1] == QLatin1String("--write-store"))
        return writeStore(arguments[2], arguments[3].toLongLong(), arguments[4]);
    if (arguments.size() == 5 && arguments[1] == QLatin1String("--write-export-store")) {
        writeFloorStore(arguments[2], arguments[3].toLongLong(), arguments[4]);
        return 0;
    }
    return runBenchmarks(parseOptions(arguments));
}
