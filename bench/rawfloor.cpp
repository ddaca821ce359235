/*
 * Copies an exported tree into memory and writes it out again with bare system calls. read() walks
 * the tree through readFolder(), then sortForWriting() puts folders and files into the order that
 * writeInto() and operator== rely on. writeInto() makes the folders one depth at a time, then
 * takes the files in the order batches() gives. Its threads draw their work from a shared atomic
 * counter and wait for each other only at the end of a depth and of the files.
 */
#include "rawfloor.h"

#include "filedescriptor.h"
#include "report.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As many files of one folder as the export puts in one batch.
constexpr size_t BatchFiles = 32;

// Takes the reason from errno, so no other system call may come between the failed call and this
// one. One arg() call fills all three places, so a path that itself contains %1 or %2 is left as
// it is.
[[noreturn]] void failCall(const char *call, const QByteArray &path)
{
    fail(QStringLiteral("raw floor: %1 %2: %3")
             .arg(QLatin1String(call), QString::fromLocal8Bit(path),
                  QString::fromLocal8Bit(std::strerror(errno))));
}

// Runs work(thread) on `threads` threads, the calling thread among them, and waits for all.
template<typename Work>
void onThreads(int threads, Work work)
{
    // With threads = 4 this starts three and the caller is the fourth. Each gets a copy of work,
    // so whatever they share, such as the counter, has to be captured by reference.
    std::vector<std::thread> others;
    for (int i = 1; i < threads; ++i)
        others.emplace_back(work);
    work();
    for (std::thread &other : others)
        other.join();
}

QByteArray readWhole(int folder, const char *name)
{
    const FileDescriptor file(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file)
        failCall("openat", name);
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        // One read may return less than the file holds; only a result of 0 marks its end.
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0)
            failCall("read", name);
        if (got == 0)
            return bytes;
        bytes.append(buffer, got);
    }
}

} // namespace

RawFloor RawFloor::read(const QString &root)
{
    RawFloor floor;
    const QByteArray path = QFile::encodeName(root);
    const int descriptor = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        failCall("open", path);
    // The root has index -1, an empty path and depth 0, and is not itself added to folders.
    floor.readFolder(descriptor, -1, QByteArray(), 0);
    floor.sortForWriting();
    return floor;
}

// Reads the folder open as descriptor (closed here) and everything below it.
void RawFloor::readFolder(int descriptor, int folder, const QByteArray &path, int depth)
{
    // The listing takes over descriptor: the closing closedir() closes it, and until then it still
    // serves the fstatat and openat calls below.
    DIR *listing = ::fdopendir(descriptor);
    if (!listing)
        failCall("fdopendir", path);
    std::vector<QByteArray> subfolders;
    while (const dirent *entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        // A symbolic link is not followed, so it counts as neither folder nor file and ends the
        // run.
        struct stat status;
        if (::fstatat(descriptor, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            failCall("fstatat", path + '/' + name);
        if (S_ISDIR(status.st_mode))
            subfolders.push_back(name);
        else if (S_ISREG(status.st_mode))
            files.push_back({folder, name, readWhole(descriptor, entry->d_name)});
        else
            fail(QStringLiteral("raw floor: %1 is neither a folder nor a file")
                     .arg(QString::fromLocal8Bit(path + '/' + name)));
    }
    for (const QByteArray &name : subfolders) {
        const QByteArray below = path.isEmpty() ? name : path + '/' + name;
        folders.push_back({below, depth + 1});
        // The index is taken before the recursion, which appends the folders further down to the
        // same vector.
        const int index = int(folders.size()) - 1;
        const int child = ::openat(descriptor, name.constData(),
                                   O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0)
            failCall("openat", below);
        readFolder(child, index, below, depth + 1);
    }
    ::closedir(listing);
}

// Folders by depth, then by path; files by folder, then by name.
void RawFloor::sortForWriting()
{
    // Sorts indices rather than the folders, because the files refer to folders by index and need
    // the mapping from old to new.
    std::vector<int> order(folders.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return folders[a].depth != folders[b].depth ? folders[a].depth < folders[b].depth
                                                    : folders[a].path < folders[b].path;
    });
    std::vector<int> newIndex(folders.size());
    std::vector<Folder> sorted;
    sorted.reserve(folders.size());
    // Folders read as a, a/x, b give order 0, 2, 1 and are stored as a, b, a/x. newIndex is then
    // 0, 2, 1, so a file of a/x changes its folder from 1 to 2.
    for (size_t i = 0; i < order.size(); ++i) {
        newIndex[order[i]] = int(i);
        sorted.push_back(std::move(folders[order[i]]));
    }
    folders = std::move(sorted);
    for (File &file : files)
        file.folder = file.folder < 0 ? -1 : newIndex[file.folder];
    std::sort(files.begin(), files.end(), [](const File &a, const File &b) {
        return a.folder != b.folder ? a.folder < b.folder : a.name < b.name;
    });
}

// The files cut into batches of one folder, the folders' batches taking turns.
std::vector<RawFloor::Batch> RawFloor::batches() const
{
    // Relies on the files of one folder being neighbours. A folder of 70 files gives batches of
    // 32, 32 and 6.
    std::vector<std::vector<Batch>> byFolder;
    for (size_t begin = 0; begin < files.size();) {
        size_t end = begin + 1;
        while (end < files.size() && files[end].folder == files[begin].folder)
            ++end;
        byFolder.emplace_back();
        for (size_t at = begin; at < end; at += BatchFiles)
            byFolder.back().push_back({at, std::min(at + BatchFiles, end)});
        begin = end;
    }
    std::vector<Batch> ordered;
    // Round n takes batch n of each folder that has one. If A has three batches and B one, the
    // order is A0, B0, A1, A2; the first round that adds nothing ends the loop.
    for (size_t round = 0;; ++round) {
        const size_t before = ordered.size();
        for (const std::vector<Batch> &folder : byFolder) {
            if (round < folder.size())
                ordered.push_back(folder[round]);
        }
        if (ordered.size() == before)
            return ordered;
    }
}

Q_NEVER_INLINE void RawFloor::writeInto(int dropFolder, int threads) const
{
    threads = std::max(threads, 1);
    for (size_t begin = 0; begin < folders.size();) {
        size_t end = begin;
        while (end < folders.size() && folders[end].depth == folders[begin].depth)
            ++end;
        // onThreads() returns only when the whole depth is made, so each parent exists before the
        // next depth starts. Threads may push the counter past end, which only makes them stop.
        std::atomic<size_t> next{begin};
        onThreads(threads, [&] {
            for (size_t i; (i = next.fetch_add(1)) < end;) {
                if (::mkdirat(dropFolder, folders[i].path.constData(), 0777) != 0)
                    failCall("mkdirat", folders[i].path);
            }
        });
        begin = end;
    }
    const std::vector<Batch> ordered = batches();
    std::atomic<size_t> next{0};
    onThreads(threads, [&] {
        for (size_t b; (b = next.fetch_add(1)) < ordered.size();) {
            // A batch never crosses folders, so its first file tells the folder of them all.
            const int where = files[ordered[b].begin].folder;
            // Files of the drop folder itself use a duplicate, since this descriptor is closed
            // after the batch while dropFolder belongs to the caller.
            FileDescriptor folder(where < 0
                                      ? ::dup(dropFolder)
                                      : ::openat(dropFolder, folders[where].path.constData(),
                                                 O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!folder)
                failCall("openat", where < 0 ? QByteArray(".") : folders[where].path);
            for (size_t i = ordered[b].begin; i < ordered[b].end; ++i) {
                const File &file = files[i];
                // O_EXCL makes a file that already exists an error, so the target must be empty.
                FileDescriptor out(::openat(folder.get(), file.name.constData(),
                                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                            0666));
                if (!out)
                    failCall("openat", file.name);
                if (::write(out.get(), file.bytes.constData(), size_t(file.bytes.size()))
                    != file.bytes.size())
                    failCall("write", file.name);
                // Closed explicitly because some file systems report a failed write only at close.
                if (out.close() != 0)
                    failCall("close", file.name);
            }
        }
    });
}

qint64 RawFloor::byteCount() const
{
    qint64 bytes = 0;
    for (const File &file : files)
        bytes += file.bytes.size();
    return bytes;
}

bool RawFloor::operator==(const RawFloor &other) const
{
    if (folders.size() != other.folders.size() || files.size() != other.files.size())
        return false;
    // Comparing position by position works because read() sorted both sides. Equal folder lists
    // also make the files' folder indices comparable.
    for (size_t i = 0; i < folders.size(); ++i) {
        if (folders[i].path != other.folders[i].path)
            return false;
    }
    for (size_t i = 0; i < files.size(); ++i) {
        const File &mine = files[i];
        const File &theirs = other.files[i];
        if (mine.folder != theirs.folder || mine.name != theirs.name || mine.bytes != theirs.bytes)
            return false;
    }
    return true;
}
