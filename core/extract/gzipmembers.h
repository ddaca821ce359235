#ifndef GZIPMEMBERS_H
#define GZIPMEMBERS_H

#include "exportthreads.h"

#include <QByteArray>

#include <deque>
#include <memory>

// A byte stream written to a file descriptor as gzip, compressed on a few export threads: the
// stream is cut into pieces of a mebibyte, each compressed at zlib's default level (gzip's -6)
// into a gzip member of its own, and the members are written in order. A file of several
// members is one gzip file (RFC 1952), which gzip, zcat, tar -z and bsdtar read as one stream;
// a piece of a mebibyte loses next to nothing against one stream. Where the system gives no
// thread, a piece is compressed by the writer itself.
//
// Each call returns 0 or the errno of the write that failed; after a failure the stream is
// broken.
class GzipMembers
{
public:
    // fd stays the caller's; threads: how many pieces are compressed at once.
    GzipMembers(int fd, int threads);
    // Waits for the pieces still being compressed; what finish() has not written is lost.
    ~GzipMembers();
    GzipMembers(const GzipMembers &) = delete;
    GzipMembers &operator=(const GzipMembers &) = delete;

    int write(const char *data, size_t size);
    // Compresses and writes what is left.
    int finish();

private:
    struct Piece;

    // Hands the bytes gathered so far to a thread.
    int startPiece();
    // Writes the oldest piece once it is compressed.
    int writeOldest();

    const int fd;
    const size_t inFlight;
    QByteArray gathered;
    std::deque<std::shared_ptr<Piece>> pieces; // oldest first
};

#endif
