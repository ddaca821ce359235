/*
 * Loops over write() until the whole buffer is taken; a failure partway leaves the bytes already
 * written in place.
 */
#include "fullwrite.h"

#include <cerrno>

#include <unistd.h>

// An empty buffer returns 0 without calling write().
int FullWrite::write(int fd, const char *data, qsizetype size)
{
    qsizetype written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, size_t(size - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO;
        written += n;
    }
    return 0;
}

int FullWrite::write(int fd, const QByteArray &bytes)
{
    return write(fd, bytes.constData(), bytes.size());
}
