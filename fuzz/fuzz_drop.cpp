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
#include <QPersistentModelIndex>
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
// The drop folder in the model, looked up once: a lookup by path builds the path's nodes' names
// anew, a score of allocations for every drop.
QPersistentModelIndex *dropTarget;
QString dropFolder;
QString designsPath;
std::string workPath;
int designsFile = -1; // the design data file, open for the whole run; each input is written over it

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

// The whole content of the open file fd, read from its start.
std::string contentOf(int fd)
{
    std::string bytes;
    char buffer[8192];
    for (ssize_t n; (n = ::pread(fd, buffer, sizeof buffer, off_t(bytes.size()))) > 0;)
        bytes.append(buffer, size_t(n));
    return bytes;
}

// An entry of a folder as its listing gives it: its name, the inode it leads to and that
// inode's type (S_IFMT bits). The listing takes both from the entry's inode itself, as lstat
// does; a file system that does not tell the type gets it from lstat.
struct Listed
{
    std::string name;
    ino_t inode = 0;
    mode_t type = 0;

    bool operator<(const Listed &other) const { return name < other.name; }
};

// The entries of the open folder fd, sorted by name, read from its start. The folders are read
// with plain system calls into a buffer on the stack: a QDirIterator, or even opendir with its
// buffer on the heap, cost more than the drop itself under the sanitizers.
std::vector<Listed> entriesIn(int fd)
{
    FUZZ_CHECK(::lseek(fd, 0, SEEK_SET) == 0, "a folder of the work folder can be listed");
    std::vector<Listed> entries;
    alignas(dirent64) char buffer[4096];
    ssize_t n;
    while ((n = ::getdents64(fd, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < n;) {
            const auto *entry = reinterpret_cast<const dirent64 *>(buffer + at);
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..")
                entries.push_back(
                    {std::string(name), ino_t(entry->d_ino), mode_t(DTTOIF(entry->d_type))});
            at += entry->d_reclen;
        }
    }
    FUZZ_CHECK(n == 0, "a folder of the work folder can be listed");
    for (Listed &entry : entries) {
        if (entry.type == DTTOIF(DT_UNKNOWN)) {
            struct stat info;
            FUZZ_CHECK(::fstatat(fd, entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0,
                       "an entry of the work folder can be read");
            entry.inode = info.st_ino;
            entry.type = info.st_mode & S_IFMT;
        }
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// The work folder outside the drop folder as it must stay. Every folder and file of it is
// kept open for the whole run, so that a check lists and reads through descriptors instead of
// opening and looking up every path from the root again. The descriptors see what the paths
// see as long as every name still leads to the very folder or file that was opened, and that
// is checked with them: the inode that an entry's name leads to is compared with the one
// opened for that name (all on the work folder's file system), and the work folder's own path
// with the work folder opened.
struct Entry
{
    std::string name;
    mode_t type = 0; // S_IFMT bits
    int node = -1;   // a folder's node: its listing is checked too (not the drop folder's)
    int fd = -1;     // a folder's or file's, open for the run
    ino_t inode = 0; // what fd is
    std::string
        bytes; // a file's content (not the design data file's, which every input writes anew)
};

struct Node
{
    int fd = -1;
    std::vector<Entry> entries; // sorted by name
};

std::vector<Node> *nodes; // [0] is the work folder
struct stat workOpened;
int dropFd = -1;

// Opens and records the folder at path with everything below it but the drop folder's
// contents; returns its node's number.
int record(const std::string &path, int fd)
{
    const int number = int(nodes->size());
    nodes->push_back({fd, {}});
    std::vector<Entry> entries;
    for (const Listed &listed : entriesIn(fd)) {
        Entry entry;
        entry.name = listed.name;
        entry.type = listed.type;
        const std::string entryPath = path + '/' + listed.name;
        if (S_ISDIR(entry.type)) {
            entry.fd = ::openat(fd, entry.name.c_str(),
                                O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            FUZZ_CHECK(entry.fd >= 0, "a folder of the work folder can be opened");
            if (entryPath == dropFolder.toStdString())
                dropFd = entry.fd;
            else
                entry.node = record(entryPath, entry.fd);
        } else if (S_ISREG(entry.type)) {
            const bool designs = entryPath == designsPath.toStdString();
            entry.fd = designs
                ? designsFile
                : ::openat(fd, entry.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            FUZZ_CHECK(entry.fd >= 0, "a file of the work folder can be opened");
            if (!designs)
                entry.bytes = contentOf(entry.fd);
        }
        if (entry.fd >= 0) {
            struct stat opened;
            FUZZ_CHECK(::fstat(entry.fd, &opened) == 0 && opened.st_dev == workOpened.st_dev
                           && opened.st_ino == listed.inode,
                       "an entry of the work folder is opened as it is");
            entry.inode = opened.st_ino;
        }
        entries.push_back(std::move(entry));
    }
    (*nodes)[size_t(number)].entries = std::move(entries);
    return number;
}

// Every folder's entries, their names and types, and every file's bytes (but the design data
// file's) are as they were recorded; dropType gets the type of what the drop folder's name
// leads to.
void checkOutside(int number, mode_t &dropType)
{
    const Node &node = (*nodes)[size_t(number)];
    const std::vector<Listed> listed = entriesIn(node.fd);
    FUZZ_CHECK(listed.size() == node.entries.size(), "nothing outside the drop folder changes");
    for (size_t i = 0; i < listed.size(); ++i) {
        const Entry &entry = node.entries[i];
        FUZZ_CHECK(listed[i].name == entry.name && listed[i].type == entry.type,
                   "nothing outside the drop folder changes");
        if (entry.fd >= 0)
            FUZZ_CHECK(listed[i].inode == entry.inode, "nothing outside the drop folder changes");
        if (entry.fd == dropFd)
            dropType = listed[i].type;
        if (entry.node >= 0)
            checkOutside(entry.node, dropType);
        else if (S_ISREG(entry.type) && entry.fd != designsFile)
            FUZZ_CHECK(contentOf(entry.fd) == entry.bytes,
                       "nothing outside the drop folder changes");
    }
}

// The drop folder holds folders and .mlt files only, every one of them complete; no
// temporary file is left behind. Each entry is removed once it is checked, so that the drop
// folder is empty again for the next input.
void checkAndEmpty(int folder)
{
    for (const Listed &entry : entriesIn(folder)) {
        const char *name = entry.name.c_str();
        FUZZ_CHECK(!S_ISLNK(entry.type), "a drop makes no links");
        if (S_ISDIR(entry.type)) {
            const int fd = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            FUZZ_CHECK(fd >= 0, "a folder of the drop can be opened");
            checkAndEmpty(fd);
            ::close(fd);
            FUZZ_CHECK(::unlinkat(folder, name, AT_REMOVEDIR) == 0,
                       "a folder of the drop is removed");
            continue;
        }
        const size_t length = entry.name.size();
        FUZZ_CHECK(S_ISREG(entry.type) && length >= 4
                       && entry.name.compare(length - 4, 4, ".mlt") == 0,
                   "a drop leaves folders and .mlt files only");
        const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        FUZZ_CHECK(fd >= 0, "a file of the drop can be read");
        const std::string bytes = contentOf(fd);
        ::close(fd);
        checkMlt(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())));
        FUZZ_CHECK(::unlinkat(folder, name, 0) == 0, "a file of the drop is removed");
    }
}

// A drop on no folder fails and names one failure. Done after every drop through the model,
// it leaves the model's outcome of the same size whatever the drop before it was: the drop
// then frees what it allocated, and libFuzzer does not run it a second time under the leak
// checker for having allocated more than it freed.
void resetModel()
{
    static const QMimeData *const nothing = new QMimeData;
    FUZZ_CHECK(!model->dropMimeData(nothing, Qt::CopyAction, -1, -1, QModelIndex())
                   && model->lastDropFailures().size() == 1,
               "a drop on no folder fails and names it");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    startApplication();
    // In memory: the drop's files are written and removed again for every input.
    workFolder = memoryFolder("velk-fuzz-drop");
    const QDir work(workFolder->path());
    dropFolder = work.filePath(QStringLiteral("outer/drop"));
    designsPath = work.filePath(QStringLiteral("store/designs.bin"));
    for (const char *folder : {"outer/drop", "outer/beside", "store", "cwd"})
        work.mkpath(QString::fromLatin1(folder));
    writeFile(work.filePath(QStringLiteral("outer/beside/keep.mlt")), QByteArray(4, '\0'));
    QDir::setCurrent(work.filePath(QStringLiteral("cwd")));
    model = new DirModel(designsPath);
    dropTarget = new QPersistentModelIndex(model->index(dropFolder));
    resetModel();
    designsFile = ::open(QFile::encodeName(designsPath).constData(),
                         O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    FUZZ_CHECK(designsFile >= 0, "the design data file can be created");
    nodes = new std::vector<Node>;
    workPath = workFolder->path().toStdString();
    const int workFd = ::open(workPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    FUZZ_CHECK(workFd >= 0 && ::fstat(workFd, &workOpened) == 0, "the work folder can be opened");
    record(workPath, workFd);
    FUZZ_CHECK(dropFd >= 0, "the drop folder is opened");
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
    const QByteArray payload(bytes + payloadStart, qsizetype(payloadSize));
    // Truncated and written as a file opened for writing with truncation is.
    bool written = ::ftruncate(designsFile, 0) == 0;
    for (size_t at = dataStart; written && at < size;) {
        const ssize_t n = ::pwrite(designsFile, bytes + at, size - at, off_t(at - dataStart));
        written = n > 0;
        at += size_t(std::max<ssize_t>(n, 0));
    }
    FUZZ_CHECK(written, "the design data file is written");

    bool exported = false;
    bool failuresNamed = false;
    if (payloadSize % 2 == 1) {
        ExportJob job(designsPath, dropFolder, payload);
        job.setThreadThresholds(0, 1);
        job.setMaxWriters(4);
        exported = job.run();
        failuresNamed = !job.failures().isEmpty();
    } else {
        QMimeData mimeData;
        mimeData.setData(DragPayload::mimeType, payload);
        const QModelIndex target = *dropTarget;
        FUZZ_CHECK(target.isValid(), "the model has the drop folder");
        exported = model->dropMimeData(&mimeData, Qt::CopyAction, -1, -1, target);
        failuresNamed = !model->lastDropFailures().isEmpty();
        resetModel();
    }

    FUZZ_CHECK(exported == !failuresNamed, "a drop fails exactly when it names a failure");
    // The work folder's name still leads to the folder opened, and below it nothing but the
    // drop folder has changed.
    struct stat work;
    FUZZ_CHECK(::lstat(workPath.c_str(), &work) == 0 && work.st_dev == workOpened.st_dev
                   && work.st_ino == workOpened.st_ino,
               "nothing outside the drop folder changes");
    mode_t dropType = 0;
    checkOutside(0, dropType);
    FUZZ_CHECK(contentOf(designsFile) == std::string_view(bytes + dataStart, size - dataStart),
               "the design data file is left as it was");
    FUZZ_CHECK(S_ISDIR(dropType), "the drop folder is still a folder");
    checkAndEmpty(dropFd);
    return 0;
}
