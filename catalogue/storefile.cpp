/*
 * Opens a path for reading only when it leads to a regular file, and owns the descriptor until it
 * is released or the object goes. open() checks the path, opens it and checks the descriptor
 * again; a refusal at any step leaves a closed object with a status and a reason to show.
 */
#include "storefile.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QCoreApplication::translate("StoreFile", "a folder");
    if (S_ISFIFO(mode))
        return QCoreApplication::translate("StoreFile", "a named pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QCoreApplication::translate("StoreFile", "a device");
    if (S_ISSOCK(mode))
        return QCoreApplication::translate("StoreFile", "a socket");
    return QCoreApplication::translate("StoreFile", "not a regular file");
}

} // namespace

StoreFile StoreFile::open(const QString &path)
{
    StoreFile file;
    const QByteArray encoded = QFile::encodeName(path);
    // The move is spelled out because file is captured by reference, and a plain return would ask
    // for a copy.
    const auto refuse = [&](Status status, const QString &why) {
        file.close();
        file.fileStatus = status;
        file.reason = QCoreApplication::translate("StoreFile", "%1 cannot be read: %2")
                          .arg(path, why);
        return std::move(file);
    };
    // The error comes in by value, before close() in refuse can change errno. ENOTDIR, a file
    // where the path needs a folder, counts as missing too.
    const auto failed = [&](int error) {
        return refuse(error == ENOENT || error == ENOTDIR ? Status::Missing : Status::CannotOpen,
                      qt_error_string(error));
    };
    const auto notRegular = [&](mode_t mode) {
        return refuse(Status::NotRegular,
                      QCoreApplication::translate("StoreFile", "it is %1, not a file")
                          .arg(kindOf(mode)));
    };

    // Looked at before the open too, so that a device is not even opened: opening one may
    // act on it.
    struct stat status {};
    if (path.isEmpty() || ::stat(encoded.constData(), &status) != 0)
        return failed(path.isEmpty() ? ENOENT : errno);
    if (!S_ISREG(status.st_mode))
        return notRegular(status.st_mode);

    do {
        // Without O_NONBLOCK, a named pipe put at the path since the check would hold the open
        // until a writer came.
        file.fd = ::open(encoded.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (file.fd < 0 && errno == EINTR);
    if (file.fd < 0)
        return failed(errno);
    // The path may lead elsewhere by now; fstat describes what was really opened.
    if (::fstat(file.fd, &status) != 0)
        return failed(errno);
    if (!S_ISREG(status.st_mode))
        return notRegular(status.st_mode);
    // Non-blocking mode was only for the open; later reads get an ordinary descriptor.
    const int flags = ::fcntl(file.fd, F_GETFL);
    if (flags < 0 || ::fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return failed(errno);
    file.fileStatus = Status::Open;
    return file;
}

StoreFile::StoreFile(StoreFile &&other) noexcept
    : fd(std::exchange(other.fd, -1))
    , fileStatus(other.fileStatus)
    , reason(std::move(other.reason))
{
}

StoreFile &StoreFile::operator=(StoreFile &&other) noexcept
{
    if (this != &other) {
        close();
        fd = std::exchange(other.fd, -1);
        fileStatus = other.fileStatus;
        reason = std::move(other.reason);
    }
    return *this;
}

StoreFile::~StoreFile()
{
    close();
}

StoreFile::Status StoreFile::status() const
{
    return fileStatus;
}

bool StoreFile::isOpen() const
{
    return fd >= 0;
}

int StoreFile::descriptor() const
{
    return fd;
}

// The caller must close the descriptor from here on. status() still says Open afterwards, while
// isOpen() is false.
int StoreFile::release()
{
    return std::exchange(fd, -1);
}

QString StoreFile::problem() const
{
    return reason;
}

void StoreFile::close()
{
    if (fd >= 0)
        ::close(std::exchange(fd, -1));
}
