// A whole drop of an arbitrary payload with an arbitrary design data file, into a fresh
// folder. Input: a 16-bit little-endian payload length, that many payload bytes (fewer when
// the input ends), then the design data file. An odd length goes through the export job's
// writer threads, a writer for every file up to four, as a large drop does; an even one
// through the folder model's drop, which exports a payload this small on the calling thread.
//
// Layout of the work folder (in /dev/shm), all but drop/ fixed for the whole run:
//   outer/drop/       the drop folder, emptied after every input; it stays, so that the folder
//                     model has nothing new to list and watch for the next one
//   outer/beside/     a folder and a file beside the drop folder
//   store/designs.bin the design data file
//   cwd/              the working directory, so that a relative path would land in it
// After every drop nothing but outer/drop/ may have changed, and drop/ may hold nothing but
// folders and complete .mlt files.

#include "dirmodel.h"
#include "dragpayload.h"
#include "exportjob.h"
#include "fuzzsupport.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QTemporaryDir *workFolder;
DirModel *model;
QString dropFolder;
QString designsPath;
const std::vector<std::string> *before; // the work folder outside the drop folder

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

std::string fileBytes(const std::string &path)
{
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    FUZZ_CHECK(fd >= 0, "a file of the work folder can be read");
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, size_t(n));
    ::close(fd);
    return bytes;
}

// The paths of folder's entries, sorted, each with what lstat says of it. The folders are
// read with plain system calls into a buffer on the stack: a QDirIterator, or even opendir
// with its buffer on the heap, cost more than the drop itself under the sanitizers.
std::vector<std::pair<std::string, struct stat>> entriesOf(const std::string &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    FUZZ_CHECK(fd >= 0, "a folder of the work folder can be listed");
    std::vector<std::pair<std::string, struct stat>> entries;
    alignas(dirent64) char buffer[4096];
    for (ssize_t n; (n = ::getdents64(fd, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < n;) {
            const auto *entry = reinterpret_cast<const dirent64 *>(buffer + at);
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..")
                entries.push_back({folder + '/' + std::string(name), {}});
            at += entry->d_reclen;
        }
    }
    ::close(fd);
    std::sort(entries.begin(), entries.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    for (auto &[path, info] : entries)
        FUZZ_CHECK(::lstat(path.c_str(), &info) == 0, "an entry of the work folder can be read");
    return entries;
}

// Every entry below folder, but not the drop folder's contents, with its type and a file's
// bytes (but the design data file's, which every input writes anew), in sorted order.
void snapshot(const std::string &folder, const std::string &drop, std::vector<std::string> &entries)
{
    for (const auto &[path, info] : entriesOf(folder)) {
        if (S_ISLNK(info.st_mode)) {
            entries.push_back(path + " link");
        } else if (S_ISDIR(info.st_mode)) {
            entries.push_back(path + " dir");
            if (path != drop)
                snapshot(path, drop, entries);
        } else if (S_ISREG(info.st_mode)) {
            entries.push_back(path + " file "
                              + (path == designsPath.toStdString() ? std::string() : fileBytes(path)));
        } else {
            entries.push_back(path + " other");
        }
    }
}

// Every path under the work folder outside the drop folder, with its type and content.
std::vector<std::string> outside()
{
    std::vector<std::string> entries;
    snapshot(workFolder->path().toStdString(), dropFolder.toStdString(), entries);
    return entries;
}

// The drop folder holds folders and .mlt files only, every one of them complete; no
// temporary file is left behind. Each entry is removed once it is checked, so that the drop
// folder is empty again for the next input.
void checkAndEmpty(const std::string &folder)
{
    for (const auto &[path, info] : entriesOf(folder)) {
        FUZZ_CHECK(!S_ISLNK(info.st_mode), "a drop makes no links");
        if (S_ISDIR(info.st_mode)) {
            checkAndEmpty(path);
            FUZZ_CHECK(::rmdir(path.c_str()) == 0, "a folder of the drop is removed");
            continue;
        }
        FUZZ_CHECK(S_ISREG(info.st_mode) && QByteArrayView(path).endsWith(".mlt"),
                   "a drop leaves folders and .mlt files only");
        const std::string bytes = fileBytes(path);
        checkMlt(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())));
        FUZZ_CHECK(::unlink(path.c_str()) == 0, "a file of the drop is removed");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    startApplication();
    // In memory: the drop's files are written and removed again for every input.
    workFolder = new QTemporaryDir(QStringLiteral("/dev/shm/velk-fuzz-drop-XXXXXX"));
    FUZZ_CHECK(workFolder->isValid(), "a work folder in /dev/shm");
    const QDir work(workFolder->path());
    dropFolder = work.filePath(QStringLiteral("outer/drop"));
    designsPath = work.filePath(QStringLiteral("store/designs.bin"));
    for (const char *folder : {"outer/drop", "outer/beside", "store", "cwd"})
        work.mkpath(QString::fromLatin1(folder));
    writeFile(work.filePath(QStringLiteral("outer/beside/keep.mlt")), QByteArray(4, '\0'));
    QDir::setCurrent(work.filePath(QStringLiteral("cwd")));
    model = new DirModel(designsPath);
    writeFile(designsPath, {});
    before = new std::vector<std::string>(outside());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    const size_t payloadStart = std::min<size_t>(size, 2);
    const size_t payloadSize = size < 2
        ? 0
        : std::min<size_t>(qFromLittleEndian<quint16>(bytes), size - payloadStart);
    const size_t dataStart = payloadStart + payloadSize;
    QMimeData mimeData;
    mimeData.setData(DragPayload::mimeType,
                     QByteArray(bytes + payloadStart, qsizetype(payloadSize)));
    FUZZ_CHECK(writeFile(designsPath, QByteArray(bytes + dataStart, qsizetype(size - dataStart))),
               "the design data file is written");

    bool exported = false;
    bool failuresNamed = false;
    if (payloadSize % 2 == 1) {
        ExportJob job(designsPath, dropFolder, mimeData.data(DragPayload::mimeType));
        job.setThreadThresholds(0, 1);
        job.setMaxWriters(4);
        exported = job.run();
        failuresNamed = !job.failures().isEmpty();
    } else {
        const QModelIndex target = model->index(dropFolder);
        FUZZ_CHECK(target.isValid(), "the model has the drop folder");
        exported = model->dropMimeData(&mimeData, Qt::CopyAction, -1, -1, target);
        failuresNamed = !model->lastDropFailures().isEmpty();
    }

    FUZZ_CHECK(exported == !failuresNamed, "a drop fails exactly when it names a failure");
    FUZZ_CHECK(outside() == *before, "nothing outside the drop folder changes");
    FUZZ_CHECK(fileBytes(designsPath.toStdString()) == std::string_view(bytes + dataStart, size - dataStart),
               "the design data file is left as it was");
    struct stat drop;
    FUZZ_CHECK(::lstat(dropFolder.toLocal8Bit().constData(), &drop) == 0 && S_ISDIR(drop.st_mode),
               "the drop folder is still a folder");
    checkAndEmpty(dropFolder.toStdString());
    return 0;
}
