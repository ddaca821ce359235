// velkbench: how fast the catalogue loads, designs convert and drops export, each measured side
// by side with the floor: the fastest this machine and toolkit do the same work.
//
//   velkbench                 the full run, two or three minutes
//   velkbench --quick         smaller sizes, three runs per figure
//   velkbench --only NAME     one scenario: load, memory, convert or export (repeatable)
//   velkbench --size N        that size instead of the scenario's own sizes
//   velkbench --runs N        timed runs per figure (default 7)
//   velkbench --work-dir DIR  where the stores and the exports go (default: a temporary folder)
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

#include "dirmodel.h"
#include "dragpayload.h"
#include "storewriter.h"
#include "velkview.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QMimeData>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>
#include <random>
#include <unordered_set>

namespace {

// The work folder of the run, removed on failure too: it can hold a gigabyte of stores and files.
QString benchFolder;

[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "velkbench: %s\n", qPrintable(what));
    if (!benchFolder.isEmpty())
        QDir(benchFolder).removeRecursively();
    std::exit(1);
}

void progress(const QString &line)
{
    std::fprintf(stderr, "%s\n", qPrintable(line));
    std::fflush(stderr);
}

QString number(qint64 value)
{
    return QLocale(QLocale::English).toString(value);
}

// ---- Timing -----------------------------------------------------------------------------------

template<typename Work>
double seconds(Work &&work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Medians
{
    double ours = 0;
    double floor = 0;
};

// Hands the memory that earlier runs freed back, as a fresh process starts. Otherwise the
// allocator merges the freed blocks of the previous run's tree on the next run's first large
// allocation, and that run pays for the previous one's deletion.
void settleHeap()
{
    malloc_trim(0);
}

// Runs ours and the floor once each to check them (untimed), then `runs` times each, taking
// turns so that both see the same state of the machine. Each side is called with `check`
// and returns the seconds of its timed part alone.
template<typename Ours, typename Floor>
Medians alternate(int runs, Ours ours, Floor floor)
{
    auto settled = [](auto &side, bool check) {
        settleHeap();
        return side(check);
    };
    settled(ours, true);
    settled(floor, true);
    QList<double> oursTimes, floorTimes;
    for (int run = 0; run < runs; ++run) {
        oursTimes.append(settled(ours, false));
        floorTimes.append(settled(floor, false));
    }
    return {median(oursTimes), median(floorTimes)};
}

// ---- Memory -----------------------------------------------------------------------------------

struct Footprint
{
    qint64 heap = 0;     // bytes the allocator hands out, mapped blocks included
    qint64 resident = 0; // resident set size
};

Footprint footprint()
{
    const struct mallinfo2 info = mallinfo2();
    Footprint result;
    result.heap = qint64(info.uordblks + info.hblkhd);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (statm.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> fields = statm.readAll().split(' ');
        if (fields.size() > 1)
            result.resident = fields[1].toLongLong() * sysconf(_SC_PAGESIZE);
    }
    return result;
}

// ---- Catalogues -------------------------------------------------------------------------------

// Names of 8 to 24 characters: letters, digits, a few Latin-1 letters, spaces and dashes.
QByteArray randomName(std::mt19937 &random)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                   "0123456789 -_\xe4\xe9\xf6\xfc\xdf";
    const int length = 8 + int(random() % 17);
    QByteArray name(length, Qt::Uninitialized);
    for (char &c : name)
        c = alphabet[random() % (sizeof(alphabet) - 1)];
    return name;
}

struct NameRef
{
    qsizetype start = 0;
    int length = 0;
};

// The names of a catalogue, back to back in one buffer as the index file holds them. Every
// group has the same number of subgroups, every subgroup the same number of designs; the lists
// run group by group and subgroup by subgroup. Group and subgroup names are unique across the
// catalogue, design names within their subgroup, so every design has a path of its own.
struct Catalogue
{
    QByteArray text;
    QList<NameRef> groups;
    QList<NameRef> subgroups;
    QList<NameRef> designs;
    int subgroupsPerGroup = 0;
    int designsPerSubgroup = 0;

    QByteArray bytes(NameRef name) const { return text.mid(name.start, name.length); }
    QString string(NameRef name) const
    {
        return QString::fromLatin1(text.constData() + name.start, name.length);
    }
};

Catalogue makeCatalogue(int groupCount, int subgroupsPerGroup, int designsPerSubgroup,
                        quint32 seed)
{
    std::mt19937 random(seed);
    Catalogue catalogue;
    catalogue.subgroupsPerGroup = subgroupsPerGroup;
    catalogue.designsPerSubgroup = designsPerSubgroup;
    const qsizetype designCount = qsizetype(groupCount) * subgroupsPerGroup * designsPerSubgroup;
    catalogue.text.reserve(designCount * 17 + groupCount * subgroupsPerGroup * 17);
    catalogue.designs.reserve(designCount);

    auto addName = [&](QList<NameRef> &names, QSet<QByteArray> &taken) {
        QByteArray name;
        do {
            name = randomName(random);
        } while (taken.contains(name));
        taken.insert(name);
        names.append({catalogue.text.size(), int(name.size())});
        catalogue.text += name;
    };
    QSet<QByteArray> groupNames, subgroupNames;
    for (int g = 0; g < groupCount; ++g) {
        addName(catalogue.groups, groupNames);
        for (int s = 0; s < subgroupsPerGroup; ++s) {
            addName(catalogue.subgroups, subgroupNames);
            QSet<QByteArray> designNames;
            for (int d = 0; d < designsPerSubgroup; ++d)
                addName(catalogue.designs, designNames);
        }
    }
    return catalogue;
}

// The catalogue of the index load: 100 groups of 100 subgroups.
Catalogue loadCatalogue(int designCount)
{
    return makeCatalogue(100, 100, designCount / 10000, quint32(designCount));
}

// Calls visit(group, subgroup, design) with the list positions of every design, in order.
template<typename Visit>
void forEachDesign(const Catalogue &catalogue, Visit visit)
{
    qsizetype subgroup = 0, design = 0;
    for (qsizetype group = 0; group < catalogue.groups.size(); ++group) {
        for (int s = 0; s < catalogue.subgroupsPerGroup; ++s, ++subgroup) {
            for (int d = 0; d < catalogue.designsPerSubgroup; ++d, ++design)
                visit(group, subgroup, design);
        }
    }
}

// An index of the catalogue, in catalogue order, whose designs point at records that the
// data file does not hold: the load reads the index alone.
StoreWriter indexOnlyStore(const Catalogue &catalogue)
{
    StoreWriter store;
    std::mt19937 random(7);
    qint64 offset = 0;
    forEachDesign(catalogue, [&](qsizetype group, qsizetype subgroup, qsizetype design) {
        const qint32 recordCount = 1 + qint32(random() % 1000);
        store.addIndexRecord(catalogue.bytes(catalogue.groups[group]),
                             catalogue.bytes(catalogue.subgroups[subgroup]),
                             catalogue.bytes(catalogue.designs[design]), offset, recordCount);
        offset += 26 * qint64(recordCount);
    });
    return store;
}

// The floor of the index load: the same tree of plain items, each given its text before it is
// attached and each group attached whole. Kept out of line so a profiler can collect inside it.
Q_NEVER_INLINE void buildFloorTree(QTreeWidget &tree, const Catalogue &catalogue)
{
    qsizetype subgroupAt = 0, designAt = 0;
    for (const NameRef &groupName : catalogue.groups) {
        auto *group = new QTreeWidgetItem;
        group->setText(0, catalogue.string(groupName));
        for (int s = 0; s < catalogue.subgroupsPerGroup; ++s) {
            auto *subgroup = new QTreeWidgetItem;
            subgroup->setText(0, catalogue.string(catalogue.subgroups[subgroupAt++]));
            for (int d = 0; d < catalogue.designsPerSubgroup; ++d) {
                auto *design = new QTreeWidgetItem;
                design->setText(0, catalogue.string(catalogue.designs[designAt++]));
                subgroup->addChild(design);
            }
            group->addChild(subgroup);
        }
        tree.addTopLevelItem(group);
    }
}

bool holdsCatalogue(const QTreeWidget &tree, const Catalogue &catalogue)
{
    if (tree.topLevelItemCount() != catalogue.groups.size())
        return false;
    qsizetype subgroupAt = 0, designAt = 0;
    for (int g = 0; g < tree.topLevelItemCount(); ++g) {
        const QTreeWidgetItem *group = tree.topLevelItem(g);
        if (group->text(0) != catalogue.string(catalogue.groups[g])
            || group->childCount() != catalogue.subgroupsPerGroup) {
            return false;
        }
        for (int s = 0; s < group->childCount(); ++s) {
            const QTreeWidgetItem *subgroup = group->child(s);
            if (subgroup->text(0) != catalogue.string(catalogue.subgroups[subgroupAt++])
                || subgroup->childCount() != catalogue.designsPerSubgroup) {
                return false;
            }
            for (int d = 0; d < subgroup->childCount(); ++d) {
                if (subgroup->child(d)->text(0) != catalogue.string(catalogue.designs[designAt++]))
                    return false;
            }
        }
    }
    return true;
}

// ---- Records and the .mlt files they make -----------------------------------------------------

// Wide values spread over all 32 bits. Narrow ones keep valueB below 400 and valueC below 300,
// as small coordinates do, so that only 120,000 bucket keys occur and many distinct entries
// share one; valueA, valueD and extraValue keep them distinct.
enum class Values { Wide, Narrow };

ComponentRecord randomRecord(std::mt19937 &random, bool longRecord, Values values = Values::Wide)
{
    const bool narrow = values == Values::Narrow;
    ComponentRecord record;
    record.kind = longRecord ? 1 : 0;
    record.valueA = qint32(random());
    record.valueB = qint32(narrow ? random() % 400 : random());
    record.valueC = qint32(narrow ? random() % 300 : random());
    record.valueD = qint32(random());
    record.skippedValue = qint32(random());
    record.extraValue = longRecord ? qint32(random()) : 0;
    return record;
}

// count records, half of them of kind 1 (28 bytes), in a seeded random order. With `distinct`
// 0 every record is drawn afresh; otherwise each repeats one of `distinct` components, with a
// skippedValue of its own.
QList<ComponentRecord> conversionRecords(int count, int distinct, Values values, quint32 seed)
{
    std::mt19937 random(seed);
    QList<ComponentRecord> records;
    records.reserve(count);
    if (distinct == 0) {
        for (int i = 0; i < count; ++i)
            records.append(randomRecord(random, random() % 2 == 0, values));
        return records;
    }
    QList<ComponentRecord> components;
    for (int i = 0; i < distinct; ++i)
        components.append(randomRecord(random, i % 2 == 0, values));
    for (int i = 0; i < count; ++i) {
        ComponentRecord record = components[qsizetype(random() % quint32(distinct))];
        record.skippedValue = qint32(random());
        records.append(record);
    }
    return records;
}

// 20 records of one exported design, about a third repeating an earlier one.
QList<ComponentRecord> designRecords(std::mt19937 &random)
{
    QList<ComponentRecord> records;
    for (int i = 0; i < 20; ++i) {
        if (i > 0 && random() % 3 == 0) {
            ComponentRecord record = records[qsizetype(random() % quint32(i))];
            record.skippedValue = qint32(random());
            records.append(record);
        } else {
            records.append(randomRecord(random, random() % 2 == 0));
        }
    }
    return records;
}

using MltEntry = std::array<char, 12>;

struct MltEntryHash
{
    size_t operator()(const MltEntry &entry) const { return qHashBits(entry.data(), entry.size()); }
};

// The .mlt bytes of records, worked out straight from the records in memory: the zero header,
// then each distinct entry once, in order of first occurrence.
QByteArray expectedMlt(const QList<ComponentRecord> &records)
{
    QByteArray mlt(4, '\0');
    std::unordered_set<MltEntry, MltEntryHash> seen;
    seen.reserve(size_t(records.size()));
    for (const ComponentRecord &record : records) {
        const qint32 values[6] = {record.valueA, record.valueB, record.valueC, record.valueD, 1,
                                  record.kind == 1 ? record.extraValue : 0};
        MltEntry entry;
        for (int i = 0; i < 6; ++i) {
            entry[2 * i] = char(values[i] & 0xff);
            entry[2 * i + 1] = char(values[i] >> 8 & 0xff);
        }
        if (seen.insert(entry).second)
            mlt.append(entry.data(), qsizetype(entry.size()));
    }
    return mlt;
}

// ---- Scenario 1: index load -------------------------------------------------------------------

Medians measureLoad(const Catalogue &catalogue, const QString &indexPath, int runs)
{
    auto ours = [&](bool check) {
        auto view = std::make_unique<VELKView>();
        const double time = seconds([&] { view->loadIndex(indexPath); });
        if (check && !holdsCatalogue(*view, catalogue))
            fail(QStringLiteral("the catalogue loaded from %1 differs from the store").arg(indexPath));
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

// In a child process of its own, so that nothing earlier is counted: the growth in memory of
// one catalogue load (ours) or floor tree, printed as heap and resident bytes.
int memoryChild(const QString &side, int designCount, const QString &indexPath)
{
    const Catalogue catalogue = loadCatalogue(designCount);
    QTreeWidget *tree = side == QLatin1String("ours") ? new VELKView : new QTreeWidget;
    const Footprint before = footprint();
    if (side == QLatin1String("ours"))
        static_cast<VELKView *>(tree)->loadIndex(indexPath);
    else
        buildFloorTree(*tree, catalogue);
    const Footprint after = footprint();
    if (!holdsCatalogue(*tree, catalogue))
        return 1;
    std::printf("%lld %lld\n", after.heap - before.heap, after.resident - before.resident);
    std::fflush(stdout);
    std::_Exit(0); // the tree's deletion measures nothing
}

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

// ---- Scenario 2: conversion -------------------------------------------------------------------

// The floor of the conversion: the same bytes read in one piece, then one pass over every byte.
Q_NEVER_INLINE quint64 readAndTouch(QFile &file)
{
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    return std::accumulate(bytes.cbegin(), bytes.cend(), quint64(0),
                           [](quint64 sum, char byte) { return sum + uchar(byte); });
}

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
        if (check && (mlt != expected || in.status() != QDataStream::Ok || !in.atEnd()))
            fail(QStringLiteral("the conversion of %1 differs from the expected bytes").arg(dataPath));
        return time;
    };
    auto floor = [&](bool check) {
        QFile file(dataPath);
        volatile quint64 sum = 0;
        const double time = seconds([&] { sum = readAndTouch(file); });
        if (check && qint64(file.pos()) != file.size())
            fail(QStringLiteral("the floor did not read all of %1").arg(dataPath));
        return time;
    };
    return alternate(runs, ours, floor);
}

// ---- Scenario 3: export -----------------------------------------------------------------------

// 100 subgroups (10 groups of 10) of designs with 20 records each, their payload as a drag of
// all the subgroups carries it, and what the drop must write.
struct ExportFixture
{
    QString designsPath;
    std::unique_ptr<QMimeData> payload;
    QStringList folders;        // relative to the drop folder
    QStringList files;          // relative to the drop folder
    QList<QByteArray> contents; // of each file
};

ExportFixture makeExport(int designCount, const QString &storeFolder)
{
    const Catalogue catalogue = makeCatalogue(10, 10, designCount / 100, quint32(designCount) + 1);
    StoreWriter store;
    ExportFixture fixture;
    std::mt19937 random(quint32(designCount) + 2);
    for (const NameRef &subgroup : catalogue.subgroups)
        fixture.folders.append(catalogue.string(subgroup));
    forEachDesign(catalogue, [&](qsizetype group, qsizetype subgroup, qsizetype design) {
        const QList<ComponentRecord> records = designRecords(random);
        store.addDesign(catalogue.bytes(catalogue.groups[group]),
                        catalogue.bytes(catalogue.subgroups[subgroup]),
                        catalogue.bytes(catalogue.designs[design]), records);
        fixture.files.append(catalogue.string(catalogue.subgroups[subgroup]) + QLatin1Char('/')
                             + catalogue.string(catalogue.designs[design])
                             + QStringLiteral(".mlt"));
        fixture.contents.append(expectedMlt(records));
    });
    if (!store.writeTo(storeFolder))
        fail(QStringLiteral("could not write the store into %1").arg(storeFolder));
    fixture.designsPath = storeFolder + QStringLiteral("/designs.bin");

    VELKView view;
    view.loadIndex(storeFolder + QStringLiteral("/designs.idx"));
    if (!holdsCatalogue(view, catalogue))
        fail(QStringLiteral("the export catalogue did not load"));
    QList<QTreeWidgetItem *> subgroupItems;
    for (int g = 0; g < view.topLevelItemCount(); ++g) {
        for (int s = 0; s < view.topLevelItem(g)->childCount(); ++s)
            subgroupItems.append(view.topLevelItem(g)->child(s));
    }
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
    for (qsizetype i = 0; i < fixture.files.size(); ++i) {
        QFile file(dropFolder + QLatin1Char('/') + fixture.files[i]);
        if (!file.open(QIODevice::ReadOnly) || file.readAll() != fixture.contents[i])
            return false;
    }
    qsizetype fileCount = 0;
    QDirIterator it(dropFolder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++fileCount;
    }
    return fileCount == fixture.files.size();
}

Medians measureExport(const ExportFixture &fixture, const QString &workFolder, int runs)
{
    DirModel model(fixture.designsPath);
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
            fail(QStringLiteral("%1 export into %2 differs from the expected files").arg(side, folder));
    };

    auto ours = [&](bool checking) {
        const QString folder = emptyFolder();
        const QModelIndex dropIndex = model.index(folder);
        if (!dropIndex.isValid())
            fail(QStringLiteral("the folder model has no index for %1").arg(folder));
        bool exported = false;
        const double time = seconds([&] {
            exported = model.dropMimeData(fixture.payload.get(), Qt::CopyAction, -1, -1, dropIndex);
        });
        if (!exported)
            fail(QStringLiteral("the drop failed: %1").arg(model.lastDropFailures().join(", ")));
        if (checking)
            check(folder, "our");
        QDir(folder).removeRecursively();
        return time;
    };
    auto floor = [&](bool checking) {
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

// ---- The report -------------------------------------------------------------------------------

QString duration(double seconds)
{
    if (seconds >= 1)
        return QStringLiteral("%1 s").arg(seconds, 0, 'f', 2);
    const double ms = seconds * 1e3;
    return QStringLiteral("%1 ms").arg(ms, 0, 'f', ms >= 100 ? 0 : ms >= 10 ? 1 : 2);
}

QString perDesign(double seconds, qint64 designs)
{
    return QStringLiteral("%1 µs").arg(seconds / double(designs) * 1e6, 0, 'f', 2);
}

struct Row
{
    QString scenario;
    QString size;
    QString ours;
    QString floor;
    double ratio = 0;
    double goal = 0;
};

struct GrowthRow
{
    QString scenario;
    qint64 designs = 0;
    Medians times;
};

QString markdownRow(const QStringList &cells)
{
    return QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |");
}

QString loadAverage()
{
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    if (!loadavg.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    const QList<QByteArray> fields = loadavg.readAll().split(' ');
    return QString::fromLatin1(fields.value(0));
}

QString cpuName()
{
    QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
    if (cpuinfo.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : cpuinfo.readAll().split('\n')) {
            if (line.startsWith("model name"))
                return QString::fromUtf8(line.mid(line.indexOf(':') + 1).trimmed());
        }
    }
    return QStringLiteral("unknown processor");
}

struct Options
{
    bool quick = false;
    int runs = 7;
    std::optional<qint64> size;
    QStringList only;
    QString workDir;

    bool wants(const char *scenario) const
    {
        return only.isEmpty() || only.contains(QLatin1String(scenario));
    }
    QList<qint64> sizes(QList<qint64> full, QList<qint64> quickSizes) const
    {
        return size ? QList<qint64>{*size} : quick ? quickSizes : full;
    }
};

Options parseOptions(const QStringList &arguments)
{
    Options options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == QLatin1String("--quick")) {
            options.quick = true;
            options.runs = 3;
        } else if (argument == QLatin1String("--runs") && hasValue) {
            options.runs = std::max(1, arguments[++i].toInt());
        } else if (argument == QLatin1String("--size") && hasValue) {
            options.size = arguments[++i].toLongLong();
        } else if (argument == QLatin1String("--only") && hasValue) {
            options.only.append(arguments[++i]);
        } else if (argument == QLatin1String("--work-dir") && hasValue) {
            options.workDir = arguments[++i];
        } else {
            fail(QStringLiteral("unknown option %1; see the top of bench/velkbench.cpp").arg(argument));
        }
    }
    for (const QString &scenario : options.only) {
        if (!QStringList{"load", "memory", "convert", "export"}.contains(scenario))
            fail(QStringLiteral("unknown scenario %1 (load, memory, convert, export)").arg(scenario));
    }
    return options;
}

void checkSize(qint64 size, qint64 unit, const char *scenario)
{
    if (size < unit || size % unit != 0 || size > std::numeric_limits<qint32>::max())
        fail(QStringLiteral("%1 sizes are multiples of %2").arg(scenario).arg(unit));
}

int runBenchmarks(const Options &options)
{
    const QString startDate = QDateTime::currentDateTime().toString(Qt::ISODate);
    const QString startLoad = loadAverage();
    QTemporaryDir temporary(options.workDir.isEmpty()
                                ? QDir::tempPath() + QStringLiteral("/velkbench-XXXXXX")
                                : options.workDir + QStringLiteral("/velkbench-XXXXXX"));
    if (!temporary.isValid())
        fail(QStringLiteral("could not create a work folder"));
    const QString work = temporary.path();
    benchFolder = work;

    QList<Row> rows;
    QList<GrowthRow> growth;
    QStringList notes;
    auto addRow = [&](const QString &scenario, const QString &size, const QString &ours,
                      const QString &floor, double ratio, double goal) {
        rows.append({scenario, size, ours, floor, ratio, goal});
        progress(markdownRow({scenario, size, ours, floor, QString::number(ratio, 'f', 2)}));
    };

    const QList<qint64> loadSizes = options.sizes({10000, 100000, 1000000}, {10000, 100000});
    for (qint64 designs : loadSizes)
        checkSize(designs, 10000, "index load");

    if (options.wants("load") || options.wants("memory")) {
        for (qint64 designs : loadSizes) {
            const Catalogue catalogue = loadCatalogue(int(designs));
            const QString folder = work + QStringLiteral("/load-%1").arg(designs);
            if (!indexOnlyStore(catalogue).writeTo(folder))
                fail(QStringLiteral("could not write the store into %1").arg(folder));
            const QString indexPath = folder + QStringLiteral("/designs.idx");
            const QString size = number(designs) + QStringLiteral(" designs");
            if (options.wants("load")) {
                const Medians times = measureLoad(catalogue, indexPath, options.runs);
                addRow(QStringLiteral("1 Index load"), size, duration(times.ours),
                       duration(times.floor), times.ours / times.floor, 1.25);
                growth.append({QStringLiteral("1 Index load"), designs, times});
            }
            if (options.wants("memory")) {
                const Footprint ours = childGrowth(QStringLiteral("ours"), int(designs), indexPath);
                const Footprint floor = childGrowth(QStringLiteral("floor"), int(designs), indexPath);
                auto bytesPerDesign = [designs](qint64 bytes) {
                    return QStringLiteral("%1 B/design").arg(double(bytes) / double(designs), 0, 'f', 1);
                };
                addRow(QStringLiteral("1 Index memory, heap"), size, bytesPerDesign(ours.heap),
                       bytesPerDesign(floor.heap), double(ours.heap) / double(floor.heap), 1.25);
                addRow(QStringLiteral("1 Index memory, resident"), size,
                       bytesPerDesign(ours.resident), bytesPerDesign(floor.resident),
                       double(ours.resident) / double(floor.resident), 1.25);
            }
            QDir(folder).removeRecursively();
        }
    }

    if (options.wants("convert")) {
        const qint64 recordCount = options.size.value_or(options.quick ? 200000 : 2000000);
        checkSize(recordCount, 1000, "conversion");
        struct Case { const char *name; int distinct; Values values; double goal; };
        const Case cases[] = {
            {"1,000 distinct", 1000, Values::Wide, 2.5},
            {"all distinct", 0, Values::Wide, 4},
            {"all distinct, 120,000 keys", 0, Values::Narrow, 4},
        };
        for (const Case &conversion : cases) {
            const QList<ComponentRecord> records =
                conversionRecords(int(recordCount), conversion.distinct, conversion.values, 11);
            StoreWriter store;
            store.addDesign("Conversion", "Records", "Design", records);
            const QString folder = work + QStringLiteral("/convert");
            if (!store.writeTo(folder))
                fail(QStringLiteral("could not write the store into %1").arg(folder));
            const QString dataPath = folder + QStringLiteral("/designs.bin");
            const QByteArray expected = expectedMlt(records);
            const Medians times = measureConversion(dataPath, qint32(recordCount), expected,
                                                    options.runs);
            const QString scenario = QStringLiteral("2 Conversion, %1").arg(conversion.name);
            addRow(scenario, number(recordCount) + QStringLiteral(" records"),
                   duration(times.ours), duration(times.floor), times.ours / times.floor,
                   conversion.goal);
            const double megabytes = double(QFileInfo(dataPath).size()) / 1e6;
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
        for (qint64 designs : options.sizes({1000, 10000, 100000}, {1000, 10000})) {
            checkSize(designs, 100, "export");
            const QString folder = work + QStringLiteral("/export-%1").arg(designs);
            const ExportFixture fixture = makeExport(int(designs), folder + QStringLiteral("/store"));
            const Medians times = measureExport(fixture, folder, options.runs);
            addRow(QStringLiteral("3 Export"), number(designs) + QStringLiteral(" designs"),
                   duration(times.ours), duration(times.floor), times.ours / times.floor, 1.5);
            growth.append({QStringLiteral("3 Export"), designs, times});
            QDir(folder).removeRecursively();
        }
    }

    std::printf("VELK Extractor benchmarks, %s; %d cores (%s), load average %s at the start; "
                "Qt %s; median of %d runs\n\n",
                qPrintable(startDate), QThread::idealThreadCount(), qPrintable(cpuName()),
                qPrintable(startLoad), qVersion(), options.runs);
    std::printf("%s\n%s\n", qPrintable(markdownRow({"Scenario", "Size", "Ours", "Floor", "Ratio", "Goal"})),
                qPrintable(markdownRow({"---", "---:", "---:", "---:", "---:", "---:"})));
    QStringList over;
    for (const Row &row : rows) {
        const bool overGoal = row.ratio > row.goal;
        if (overGoal)
            over.append(row.scenario + QStringLiteral(", ") + row.size);
        std::printf("%s\n", qPrintable(markdownRow(
                                {row.scenario, row.size, row.ours, row.floor,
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
            const auto first = std::find_if(growth.cbegin(), growth.cend(), [&](const GrowthRow &g) {
                return g.scenario == row.scenario;
            });
            const double perDesignNow = row.times.ours / double(row.designs);
            const double perDesignFirst = first->times.ours / double(first->designs);
            std::printf("%s\n", qPrintable(markdownRow(
                                    {row.scenario, number(row.designs) + QStringLiteral(" designs"),
                                     perDesign(row.times.ours, row.designs),
                                     perDesign(row.times.floor, row.designs),
                                     QString::number(perDesignNow / perDesignFirst, 'f', 2)})));
        }
    }
    std::printf("\n");
    for (const QString &note : notes)
        std::printf("%s\n", qPrintable(note));
    std::printf("Over goal: %s\n", over.isEmpty() ? "none" : qPrintable(over.join(QStringLiteral("; "))));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 5 && arguments[1] == QLatin1String("--memory-child"))
        return memoryChild(arguments[2], arguments[3].toInt(), arguments[4]);
    return runBenchmarks(parseOptions(arguments));
}
