/*
 * Cuts a byte stream into pieces, turns each into a gzip member on a thread, and writes the
 * members in the order the pieces were cut. write() fills gathered and hands on each full piece;
 * startPiece() queues it and, once the queue exceeds inFlight, waits for the oldest and writes it,
 * which bounds the memory held. finish() must come last, since only it writes the partly filled
 * piece and the members still queued.
 */
#include "gzipmembers.h"

#include "fullwrite.h"

#include <cerrno>
#include <optional>
#include <utility>

#include <zlib.h>

namespace {

constexpr qsizetype PieceBytes = 1 << 20;
// zlib's window bits with 16 added: a gzip header and trailer around the deflate stream.
constexpr int GzipWindowBits = 15 + 16;
constexpr int MemoryLevel = 8; // zlib's default

// One gzip member of bytes, or empty where zlib has no memory for it.
QByteArray compressed(const QByteArray &bytes)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, GzipWindowBits, MemoryLevel,
                     Z_DEFAULT_STRATEGY)
        != Z_OK) {
        return QByteArray();
    }
    // deflateBound() gives room for the whole member, so a single Z_FINISH call must reach
    // Z_STREAM_END.
    QByteArray member(qsizetype(deflateBound(&stream, uLong(bytes.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(member.data());
    stream.avail_out = uInt(member.size());
    const int result = deflate(&stream, Z_FINISH);
    member.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return result == Z_STREAM_END ? member : QByteArray();
}

} // namespace

struct GzipMembers::Piece
{
    QByteArray bytes; // the piece, then its member
    // Declared after bytes, so it is destroyed first and its wait ends while the bytes its thread
    // uses still exist.
    std::optional<ExportThreads::Task> compressing;
};

GzipMembers::GzipMembers(int fd, int threads)
    : fd(fd)
    , inFlight(size_t(std::max(threads, 1)))
{
    gathered.reserve(PieceBytes);
}

GzipMembers::~GzipMembers() = default; // each piece's task waits for its thread

int GzipMembers::write(const char *data, size_t size)
{
    while (size > 0) {
        const size_t room = size_t(PieceBytes - gathered.size());
        const size_t taken = std::min(room, size);
        gathered.append(data, qsizetype(taken));
        data += taken;
        size -= taken;
        if (gathered.size() == PieceBytes) {
            if (const int error = startPiece())
                return error;
        }
    }
    return 0;
}

int GzipMembers::finish()
{
    // A stream of no bytes starts no piece, so nothing is written, not even an empty member.
    if (!gathered.isEmpty()) {
        if (const int error = startPiece())
            return error;
    }
    while (!pieces.empty()) {
        if (const int error = writeOldest())
            return error;
    }
    return 0;
}

int GzipMembers::startPiece()
{
    auto piece = std::make_shared<Piece>();
    piece->bytes = std::exchange(gathered, QByteArray());
    gathered.reserve(PieceBytes);
    Piece *compressing = piece.get();
    piece->compressing.emplace(ExportThreads::start(
        [compressing] { compressing->bytes = compressed(compressing->bytes); }));
    if (!piece->compressing->isStarted())
        piece->bytes = compressed(piece->bytes);
    pieces.push_back(std::move(piece));
    // With inFlight 4, the fifth piece makes the caller wait for the first.
    return pieces.size() > inFlight ? writeOldest() : 0;
}

int GzipMembers::writeOldest()
{
    const std::shared_ptr<Piece> oldest = std::move(pieces.front());
    pieces.pop_front();
    oldest->compressing->wait();
    // Even the smallest member has a header and trailer, so empty bytes mean that compressing
    // failed.
    if (oldest->bytes.isEmpty())
        return ENOMEM;
    return FullWrite::write(fd, oldest->bytes);
}
