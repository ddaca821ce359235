#include "archivefile.h"

#include "hiddenname.h"

#include <QFile>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

ArchiveFile::ArchiveFile(ArchiveFile &&other) noexcept
    : folder(std::move(other.folder))
    , part(std::move(other.part))
    , partName(std::move(other.partName))
    , name(std::move(other.name))
    , standardOutput(other.standardOutput)
{
    other.standardOutput = false;
}

ArchiveFile &ArchiveFile::operator=(ArchiveFile &&other) noexcept
{
    if (this != &other) {
        removePart();
        folder = std::move(other.folder);
        part = std::move(other.part);
        partName = std::move(other.partName);
        name = std::move(other.name);
        standardOutput = std::exchange(other.standardOutput, false);
    }
    return *this;
}

ArchiveFile::~ArchiveFile()
{
    removePart();
}

ArchiveFile ArchiveFile::create(const QString &path, int &error)
{
    ArchiveFile file;
    error = 0;
    if (path == QLatin1String("-")) {
        file.standardOutput = true;
        return file;
    }
    const QByteArray bytes = QFile::encodeName(path);
    const qsizetype slash = bytes.lastIndexOf('/');
    const QByteArray folderPath = slash < 0 ? QByteArrayLiteral(".")
        : slash == 0                        ? QByteArrayLiteral("/")
                                            : bytes.left(slash);
    file.name = bytes.mid(slash + 1);
    if (file.name.isEmpty() || file.name == "." || file.name == "..") {
        error = EISDIR;
        return ArchiveFile();
    }
    file.folder.reset(::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!file.folder) {
        error = errno;
        return ArchiveFile();
    }
    struct stat existing;
    const bool exists =
        ::fstatat(file.folder.get(), file.name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        error = EISDIR;
        return ArchiveFile();
    }
    for (;;) {
        file.partName = HiddenName::random().as(HiddenName::Kind::PartFile);
        file.part.reset(::openat(file.folder.get(), file.partName.constData(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (file.part || errno != EEXIST)
            break;
    }
    if (!file.part) {
        error = errno;
        return ArchiveFile();
    }
    // Where the file system has no locks, the part file goes unlocked: then Leftovers cannot
    // lock it either, and leaves it.
    ::flock(file.part.get(), LOCK_EX | LOCK_NB);
    if (exists && S_ISREG(existing.st_mode))
        ::fchmod(file.part.get(), existing.st_mode & 0777);
    return file;
}

bool ArchiveFile::isOpen() const
{
    return standardOutput || part.isOpen();
}

int ArchiveFile::descriptor() const
{
    return standardOutput ? STDOUT_FILENO : part.get();
}

int ArchiveFile::putInPlace()
{
    if (standardOutput)
        return 0;
    // As FileReplacer gives a file its name, without a flush to the disk first: every process
    // sees the old archive or the whole new one; ext4 writes out a file renamed over another
    // before the rename itself.
    // The lock stays until the rename: a duplicate keeps it while the close reports a write
    // that failed.
    const FileDescriptor lock(::fcntl(part.get(), F_DUPFD_CLOEXEC, 0));
    int error = part.close();
    if (error == 0
        && ::renameat(folder.get(), partName.constData(), folder.get(), name.constData()) != 0) {
        error = errno;
    }
    if (error != 0)
        ::unlinkat(folder.get(), partName.constData(), 0);
    partName.clear();
    return error;
}

void ArchiveFile::removePart()
{
    if (partName.isEmpty() || !folder)
        return;
    part.close();
    ::unlinkat(folder.get(), partName.constData(), 0);
    partName.clear();
}
