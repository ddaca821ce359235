#ifndef BENCH_SCENARIOS_H
#define BENCH_SCENARIOS_H

// The three scenarios, each ours against its floor: the index load (time and memory), the
// conversion and the export of a drop.

#include "stores.h"
#include "timing.h"

#include <QMimeData>
#include <QString>
#include <QStringList>

#include <memory>

// 1. The catalogue loaded from the index at indexPath against buildFloorTree.
Medians measureLoad(const Catalogue &catalogue, const QString &indexPath, int runs);

// 1. The catalogue loaded again from indexPath by a view that holds it, as a save of the store
// does, against the floor's tree cleared and built again.
Medians measureReload(const Catalogue &catalogue, const QString &indexPath, int runs);

// The body of the child process that measures one side's memory ("ours" or "floor").
int memoryChild(const QString &side, int designCount, const QString &indexPath);
Footprint childGrowth(const QString &side, int designCount, const QString &indexPath);

// 4. Find in a catalogue loaded from indexPath, for text: the first search, which asks for the
// names and folds them (ours), and a search once they are (ours), each against a plain scan of
// the items' texts with QString::contains, letter case aside (floor). Also the memory the
// search keeps against the catalogue's.
struct FindFigures
{
    Medians first;
    Medians keystroke;
    qint64 searchBytes = 0;
    qint64 catalogueBytes = 0;
    qsizetype matches = 0;
};
FindFigures measureFind(const QString &indexPath, const QString &text, int runs);

// 2. The conversion of the data file's recordCount records against reading the same bytes.
Medians measureConversion(const QString &dataPath, qint32 recordCount, const QByteArray &expected,
                          int runs);

// 3. 100 subgroups (10 groups of 10) of designs with 20 records each, their payload as a drag of
// all the subgroups carries it, and what the drop must write.
struct ExportFixture
{
    QString designsPath;
    std::unique_ptr<QMimeData> payload;
    QStringList folders;        // relative to the drop folder
    QStringList files;          // relative to the drop folder
    QList<QByteArray> contents; // of each file
};

ExportFixture makeExport(int designCount, const QString &storeFolder);
// Each run onto a new empty folder. Ours is the drop (writers 0), or its export job with at most
// that many writers; the floor writes the same files with QFile on one thread.
Medians measureExport(const ExportFixture &fixture, const QString &workFolder, int runs,
                      int writers = 0);
// What a user would otherwise run: tar -xf of a tar of the drop's tree, into a new empty
// folder; the median of runs, in seconds.
double measureTarExtract(const ExportFixture &fixture, const QString &workFolder, int runs);
// velk-export --all of the store in storeFolder (ours) against tar -xf of the same tree (floor).
Medians measureCommandLineExport(const QString &storeFolder, const QString &workFolder, int runs);
// A drop of one design of 20 records (ours) against writing its file with QFile (floor).
Medians measureOneDesign(const QString &workFolder, int runs);

// 5. The window's survey before an export writes (ExportPreview of what is there, ours) against
// the export job itself (floor): onto a new empty folder, where no file exists yet, and onto a
// folder that holds the whole export already, where the survey reads and compares every file
// and the export replaces them. Also the full listing of a dry run onto a new empty folder.
struct SurveyFigures
{
    Medians empty;
    Medians exported;
    Medians listing;
};
SurveyFigures measureSurvey(const ExportFixture &fixture, const QString &workFolder, int runs);

#endif
