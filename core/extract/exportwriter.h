#ifndef EXPORTWRITER_H
#define EXPORTWRITER_H

#include "exportplan.h"
#include "storesnapshot.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <atomic>
#include <mutex>
#include <vector>

// The batch and write phases of an export: converts the designs of a finished plan into .mlt
// files and puts each in place whole (FileReplacer), on as many threads as call writeBatches()
// at once, each taking one batch of files of one folder at a time.
//
// The planned files are cut into batches of a few dozen files of one folder, ordered so that
// batches taken one after another are in different folders where the plan has several: a
// folder takes one new name at a time, so writers in one folder mostly wait for each other.
//
// A design is read from the store's open data file and put in place only when that file has
// kept the size and modification time it had when the export opened it; once it has not,
// every design still to be written fails with that reason and dataChanged() says so. A design
// whose records are cut short in the data file gets no file, so an earlier file of its name
// stays. Whatever goes wrong with one file fails that design alone.
class ExportWriter
{
    Q_DECLARE_TR_FUNCTIONS(ExportWriter)

public:
    // The plan's files, read from dataFile (left open: the caller's), which had dataAtOpen
    // when it was opened; where dataFile is -1, designs that need records fail with
    // dataProblem.
    ExportWriter(const ExportPlan &plan, int dataFile, const StoreSnapshot::File &dataAtOpen,
                 const QString &dataProblem);

    // Writes batch after batch until none is left or cancelled is set. Safe on any number of
    // threads at once.
    void writeBatches(const std::atomic<bool> &cancelled);

    // Files written or failed so far, and written alone: safe from any thread.
    int filesDone() const;
    int filesWritten() const;
    // The bytes of the files written so far.
    qint64 bytesWritten() const;
    // Once every writeBatches() has returned: whether the planned file was put in place, what
    // failed (in no particular order), and whether the data file changed under the export.
    bool isWritten(size_t file) const;
    const std::vector<ExportPlan::Failure> &failures() const;
    bool dataChanged() const;

private:
    // Planned files [begin, end), all in one folder.
    struct FileRange
    {
        size_t begin = 0;
        size_t end = 0;
    };

    static std::vector<FileRange> batchesOf(const std::vector<ExportPlan::File> &files);
    // Why the file could not be written into the open folder, or nothing.
    QString writeFile(const ExportPlan::File &file, int folder, QByteArray &mlt);
    // Whether the data file still has the size and modification time it was opened with.
    bool dataUnchanged();

    const ExportPlan &plan;
    const int dataFile;
    const StoreSnapshot::File dataAtOpen;
    const QString dataProblem;
    const std::vector<FileRange> batches; // in the order writers take them
    std::vector<char> written;            // of each planned file; each is set by one writer only
    std::atomic<size_t> nextBatch{0};
    std::atomic<int> done{0};
    std::atomic<int> exported{0};
    std::atomic<qint64> bytes{0};
    std::atomic<bool> changed{false};
    std::mutex failuresLock;
    std::vector<ExportPlan::Failure> writeFailures;
};

#endif
