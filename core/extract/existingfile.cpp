/*
 * Looks up a name relative to an open folder's descriptor, and compares a file's content with
 * given bytes in chunks, stopping at the first difference.
 */
#include "existingfile.h"

#include "filedescriptor.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool ExistingFile::isThere(int folder, const QByteArray &name)
{
    struct stat status;
    // Only ENOENT means absent; after any other error, such as EACCES, the name counts as taken.
    return ::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0
        || errno != ENOENT;
}

bool ExistingFile::holds(int folder, const QByteArray &name, const QByteArray &bytes)
{
    // Non-blocking, so that a FIFO of the name does not hold the export up.
    const FileDescriptor file(::openat(folder, name.constData(),
                                       O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status;
    if (!file || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)
        || status.st_size != bytes.size()) {
        return false;
    }
    constexpr qsizetype ChunkBytes = 1 << 14;
    char chunk[ChunkBytes];
    // For 40000 bytes the full reads are 16384, 16384 and 7232; a shorter read advances at by what
    // it returned.
    for (qsizetype at = 0; at < bytes.size();) {
        const ssize_t read = ::pread(file.get(), chunk,
                                     size_t(std::min(ChunkBytes, bytes.size() - at)), off_t(at));
        if (read < 0 && errno == EINTR)
            continue;
        // A read of 0 here means the file shrank after fstat, so it cannot match.
        if (read <= 0 || memcmp(chunk, bytes.constData() + at, size_t(read)) != 0)
            return false;
        at += read;
    }
    // A file that grew meanwhile holds more than bytes.
    return ::pread(file.get(), chunk, 1, off_t(bytes.size())) == 0;
}
