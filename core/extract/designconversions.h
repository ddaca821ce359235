#ifndef DESIGNCONVERSIONS_H
#define DESIGNCONVERSIONS_H

#include "exportplan.h"
#include "exportthreads.h"
#include "storesnapshot.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

// The .mlt bytes of a plan's designs, converted (MltConversion) ahead of one reader that takes
// them in plan order, on a few export threads while the reader writes the ones before, as an
// archive's single stream wants them. The threads take batches of up to 128 designs and 65,536
// records (one design of more is a batch alone), so that they meet the reader once a batch
// rather than once a design; at most a window of 16 batches waits converted at a time. A batch the threads have not reached when it is asked for is
// converted by the reader itself, so that the conversions go on, more slowly, where the system
// gives no thread.
//
// A design is read from the store's open data file and kept only while that file has the size
// and modification time it had when the export opened it; once it has not, every design still
// to be converted fails with that reason and dataChanged() says so. A design whose records are
// cut short gets no bytes but its reason. Whatever goes wrong with one design fails it alone.
class DesignConversions
{
    Q_DECLARE_TR_FUNCTIONS(DesignConversions)

public:
    struct Converted
    {
        QByteArray mlt;
        QString failure; // empty: mlt holds the design's file
    };

    // The designs of files (which outlive this), read from dataFile (left open: the caller's),
    // which had dataAtOpen when it was opened; where dataFile is -1, designs that need records
    // fail with dataProblem. Conversions start on up to threads threads at once.
    DesignConversions(const std::vector<ExportPlan::File> &files, int dataFile,
                      const StoreSnapshot::File &dataAtOpen, const QString &dataProblem,
                      int threads);
    // Stops the threads once each has converted the design it is on.
    ~DesignConversions();
    DesignConversions(const DesignConversions &) = delete;
    DesignConversions &operator=(const DesignConversions &) = delete;

    // The next design's conversion, in plan order: the first call gives files[0]. Not to be
    // called more often than there are files.
    Converted takeNext();
    // Whether the data file changed under the conversions.
    bool dataChanged() const;

private:
    using Batch = std::vector<Converted>;

    void convertAhead();
    Batch convertBatch(size_t batch);
    Converted convert(const ExportPlan::File &file);
    // Blocks until the conversion of batch number batch may go into the window, or the
    // conversions stop; false when they stop.
    bool waitForRoom(size_t batch);

    const std::vector<ExportPlan::File> &files;
    const int dataFile;
    const StoreSnapshot::File dataAtOpen;
    const QString dataProblem;
    std::atomic<bool> changed{false};
    const std::vector<size_t> batchStarts; // of each batch in files, then files' end
    const size_t batchCount;
    std::atomic<size_t> claimed{0}; // the next batch a conversion is started for
    std::mutex lock;
    std::condition_variable batchReady; // the reader waits on it
    std::condition_variable roomMade;   // the threads wait on it
    std::vector<Batch> window;          // batch i in window[i % window.size()]
    std::vector<char> ready;            // beside window
    size_t takenBatches = 0;            // batches handed to the reader
    bool stopping = false;
    Batch current; // the reader's batch, and its next design in it
    size_t inCurrent = 0;
    std::vector<ExportThreads::Task> threads;
};

#endif
