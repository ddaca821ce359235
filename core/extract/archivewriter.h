#ifndef ARCHIVEWRITER_H
#define ARCHIVEWRITER_H

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <clocale>
#include <ctime>
#include <memory>
#include <sys/types.h>

struct archive;
class GzipMembers;

// One archive written entry by entry to an open file descriptor with libarchive, in the format
// its name asks for: ".tar" (GNU tar's, as tar -cf writes it: names as their bytes, UTF-8, of
// any length), ".tar.gz", ".tar.xz", ".tar.zst" (that tar, compressed at the compressor's
// default level, as tar -czf, -cJf and --zstd do; gzip in members compressed on a few threads,
// see GzipMembers, and Zstandard on threads of its own) or ".zip" (deflated at zip's default
// level); an archive written to standard output ("-") is a tar. Folders are 0755 and files 0644, every entry of the one modification time, and
// of no owner. Each call says why it failed, or nothing; after a failure the archive is broken
// and only to be thrown away. An archive destroyed before close() is left without its end.
//
// Names are UTF-8, as the folder export's are whatever the locale (QFile::encodeName); libarchive
// translates them by the locale's character set, so the writer sets a UTF-8 character set
// (C.UTF-8) on its thread for as long as it lives: it is made, used and destroyed on one thread.
class ArchiveWriter
{
    Q_DECLARE_TR_FUNCTIONS(ArchiveWriter)

public:
    enum class Format { Tar, TarGzip, TarXz, TarZstd, Zip };

    // The format the archive's name asks for; false when it asks for none of these.
    static bool formatOf(const QString &name, Format &format);

    ArchiveWriter(Format format, const struct timespec &modified);
    ~ArchiveWriter();
    ArchiveWriter(const ArchiveWriter &) = delete;
    ArchiveWriter &operator=(const ArchiveWriter &) = delete;

    // Starts the archive on fd, which stays the caller's.
    QString open(int fd);
    // path: names joined by "/", in UTF-8.
    QString addFolder(const QByteArray &path);
    QString addFile(const QByteArray &path, const QByteArray &bytes);
    // Writes what the archive still holds back (the compressor's last block, the zip's
    // directory).
    QString close();

private:
    // libarchive's writer and closer: to the file descriptor, or through GzipMembers.
    static ssize_t writeOut(struct archive *archive, void *writer, const void *data, size_t size);
    static int finishOut(struct archive *archive, void *writer);
    QString failure() const;

    struct Freeing
    {
        void operator()(struct archive *written) const;
    };
    const locale_t utf8;
    const locale_t previousLocale;
    std::unique_ptr<struct archive, Freeing> written;
    const struct timespec modified;
    const Format format;
    std::unique_ptr<GzipMembers> gzip;
    int fd = -1;
    bool closed = false;
    bool abandoned = false; // destroyed before close(): nothing more is written
};

#endif
