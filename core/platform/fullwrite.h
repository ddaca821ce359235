#ifndef FULLWRITE_H
#define FULLWRITE_H

#include <QByteArray>

// Writes every byte of a buffer to a file descriptor: on from where a short write stopped, and
// again where a signal interrupted the write (EINTR). Returns 0, or the errno of the write that
// failed (EAGAIN where a descriptor that does not block is full, EPIPE where a pipe has no
// reader); a write that takes no byte at all is EIO, so that no caller waits for ever.
class FullWrite
{
public:
    static int write(int fd, const char *data, qsizetype size);
    static int write(int fd, const QByteArray &bytes);
};

#endif
