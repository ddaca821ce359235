/*
 * Turns a path into an open descriptor of a regular file, or into a status and a sentence that
 * tells the user why not. The path is looked at, opened without waiting and looked at again
 * through the descriptor, and only then are reads made blocking. Each refusal passes through one
 * lambda, which closes whatever was opened. Giving the descriptor away later leaves the status as
 * it was.
 */
#include "storefile.h"

#include "systemerror.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>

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
    // Moves the local file out, so a caller must return its result at once. The error number
    // reaches failed() by value before the close here, which could otherwise overwrite errno.
    const auto refuse = [&](Status status, const QString &why) {
        file.fd.close();
        file.fileStatus = status;
        file.reason =
            QCoreApplication::translate("StoreFile", "%1 cannot be read: %2").arg(path, why);
        return std::move(file);
    };
    const auto failed = [&](int error) {
        return refuse(error == ENOENT || error == ENOTDIR ? Status::Missing : Status::CannotOpen,
                      SystemError::text(error));
    };
    const auto notRegular = [&](mode_t mode) {
        return refuse(
            Status::NotRegular,
            QCoreApplication::translate("StoreFile", "it is %1, not a file").arg(kindOf(mode)));
    };

    // Looked at before the open too, so that a device is not even opened: opening one may
    // act on it.
    struct stat status
    {
    };
    // An empty path skips the stat and counts as ENOENT, so its status is Missing.
    if (path.isEmpty() || ::stat(encoded.constData(), &status) != 0)
        return failed(path.isEmpty() ? ENOENT : errno);
    if (!S_ISREG(status.st_mode))
        return notRegular(status.st_mode);

    // A signal can interrupt the open before it has done anything, so EINTR alone is tried again.
    // O_NOCTTY keeps a terminal from becoming the process's controlling one.
    do {
        file.fd.reset(::open(encoded.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    } while (!file.fd && errno == EINTR);
    if (!file.fd)
        return failed(errno);
    if (::fstat(file.fd.get(), &status) != 0)
        return failed(errno);
    if (!S_ISREG(status.st_mode))
        return notRegular(status.st_mode);
    // The flags are read first so that only O_NONBLOCK is cleared and the others stay set.
    const int flags = ::fcntl(file.fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return failed(errno);
    file.fileStatus = Status::Open;
    return file;
}

StoreFile::Status StoreFile::status() const
{
    return fileStatus;
}

bool StoreFile::isOpen() const
{
    return fd.isOpen();
}

int StoreFile::descriptor() const
{
    return fd.get();
}

int StoreFile::release()
{
    return fd.release();
}

bool StoreFile::handTo(QFile &file, QIODevice::OpenMode flags)
{
    return isOpen()
        && file.open(release(), QIODevice::ReadOnly | flags, QFileDevice::AutoCloseHandle);
}

QString StoreFile::problem() const
{
    return reason;
}
