#include "designconversions.h"

#include "mltconversion.h"
#include "storelayout.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace {

// A batch ends after this many designs or records, whichever comes first: enough that the
// threads and the reader meet seldom, few enough records that a batch's bytes stay under a
// mebibyte, unless one design alone has more.
constexpr size_t BatchDesigns = 128;
constexpr qint64 BatchRecords = 65536;
// Batches converted ahead: enough to keep the reader busy while a thread reads a large design,
// few enough that their bytes stay a small part of memory.
constexpr size_t WindowBatches = 16;

// Where each batch of files begins, and after the last, where the files end.
std::vector<size_t> batchStartsOf(const std::vector<ExportPlan::File> &files)
{
    std::vector<size_t> starts;
    qint64 records = 0;
    for (size_t file = 0; file < files.size(); ++file) {
        if (starts.empty() || file - starts.back() == BatchDesigns || records >= BatchRecords) {
            starts.push_back(file);
            records = 0;
        }
        records += std::max<qint32>(files[file].recordCount, 0);
    }
    starts.push_back(files.size());
    return starts;
}

} // namespace

DesignConversions::DesignConversions(const std::vector<ExportPlan::File> &files, int dataFile,
                                     const StoreSnapshot::File &dataAtOpen,
                                     const QString &dataProblem, int threadCount)
    : files(files)
    , dataFile(dataFile)
    , dataAtOpen(dataAtOpen)
    , dataProblem(dataProblem)
    , batchStarts(batchStartsOf(files))
    , batchCount(batchStarts.size() - 1)
    , window(WindowBatches)
    , ready(WindowBatches, false)
{
    for (int i = 0; i < threadCount && size_t(i) < batchCount; ++i) {
        ExportThreads::Task task = ExportThreads::start([this] { convertAhead(); });
        if (!task.isStarted())
            break;
        threads.push_back(std::move(task));
    }
}

DesignConversions::~DesignConversions()
{
    {
        const std::lock_guard<std::mutex> guard(lock);
        stopping = true;
    }
    roomMade.notify_all();
    for (ExportThreads::Task &thread : threads)
        thread.wait();
}

DesignConversions::Converted DesignConversions::takeNext()
{
    if (inCurrent == current.size()) {
        const size_t next = takenBatches;
        size_t unclaimed = next;
        if (claimed.compare_exchange_strong(unclaimed, next + 1)) {
            // No thread has started on it: converted here.
            current = convertBatch(next);
            const std::lock_guard<std::mutex> guard(lock);
            ++takenBatches;
        } else {
            std::unique_lock<std::mutex> guard(lock);
            const size_t slot = next % window.size();
            batchReady.wait(guard, [&] { return ready[slot] != 0; });
            current = std::exchange(window[slot], Batch());
            ready[slot] = false;
            ++takenBatches;
        }
        roomMade.notify_all();
        inCurrent = 0;
    }
    return std::move(current[inCurrent++]);
}

bool DesignConversions::dataChanged() const
{
    return changed;
}

void DesignConversions::convertAhead()
{
    for (;;) {
        const size_t next = claimed.fetch_add(1);
        if (next >= batchCount || !waitForRoom(next))
            return;
        Batch converted = convertBatch(next);
        {
            const std::lock_guard<std::mutex> guard(lock);
            const size_t slot = next % window.size();
            window[slot] = std::move(converted);
            ready[slot] = true;
        }
        batchReady.notify_one();
    }
}

DesignConversions::Batch DesignConversions::convertBatch(size_t batch)
{
    const size_t begin = batchStarts[batch];
    const size_t end = batchStarts[batch + 1];
    Batch converted;
    converted.reserve(end - begin);
    for (size_t file = begin; file < end; ++file)
        converted.push_back(convert(files[file]));
    return converted;
}

bool DesignConversions::waitForRoom(size_t batch)
{
    std::unique_lock<std::mutex> guard(lock);
    roomMade.wait(guard, [&] { return stopping || batch < takenBatches + window.size(); });
    return !stopping;
}

DesignConversions::Converted DesignConversions::convert(const ExportPlan::File &file)
{
    Converted converted;
    // Whatever goes wrong with one design, such as memory running out for a huge one, fails
    // that design alone.
    try {
        if (file.recordCount <= 0) {
            converted.mlt = QByteArray(StoreLayout::MltHeaderSize, '\0');
            return converted;
        }
        const auto storeChanged = [] {
            return QCoreApplication::translate("ExportWriter",
                                               "the design store changed during the export");
        };
        if (dataFile < 0) {
            converted.failure = dataProblem;
        } else if (changed.load(std::memory_order_relaxed)) {
            converted.failure = storeChanged();
        } else {
            const MltConversion::Result read = file.offset < 0
                ? MltConversion::Result::CutShort
                : MltConversion::convertAt(dataFile, file.offset, file.recordCount, converted.mlt);
            // Checked after the read, as the folder export checks it (ExportWriter): a read
            // that saw new bytes also sees the new modification time.
            const StoreSnapshot::File now = StoreSnapshot::File::ofDescriptor(dataFile);
            if (now.size != dataAtOpen.size || now.modifiedNs != dataAtOpen.modifiedNs) {
                changed = true;
                converted.failure = storeChanged();
            } else if (read == MltConversion::Result::CutShort) {
                converted.failure = QCoreApplication::translate(
                    "ExportWriter", "the design's records are cut short in designs.bin");
            } else if (read == MltConversion::Result::ReadError) {
                converted.failure =
                    QCoreApplication::translate("ExportWriter",
                                                "the store's data file cannot be read");
            }
        }
    } catch (const std::exception &error) {
        converted.failure = QString::fromLocal8Bit(error.what());
    } catch (...) {
        converted.failure = tr("an unexpected error");
    }
    if (!converted.failure.isEmpty())
        converted.mlt.clear();
    return converted;
}
