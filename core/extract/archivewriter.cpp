/*
 * Streams folders and files held in memory into one tar or zip archive through libarchive, whose
 * output comes back through writeOut() and finishOut() on its way to the descriptor. Gzip is the
 * exception to libarchive's own compression: its tar bytes pass through GzipMembers inside those
 * callbacks. The calls run open(), addFolder() and addFile() as needed, then close(); each returns
 * an empty string or the reason it failed. The constructor changes the calling thread's locale and
 * the destructor restores it, so both must run on the same thread.
 */
#include "archivewriter.h"

#include "fullwrite.h"
#include "gzipmembers.h"
#include "systemerror.h"

#include <archive.h>
#include <archive_entry.h>

#include <QThread>

#include <algorithm>
#include <clocale>

#include <sys/stat.h>

namespace {

// Compressing threads beyond this many gain little on the archives of a catalogue.
constexpr int MaxCompressingThreads = 8;

struct EntryFreeing
{
    void operator()(struct archive_entry *entry) const { archive_entry_free(entry); }
};
using Entry = std::unique_ptr<struct archive_entry, EntryFreeing>;

} // namespace

// Freeing an archive that is still open closes it first, so the output callbacks can run from
// here.
void ArchiveWriter::Freeing::operator()(struct archive *archive) const
{
    archive_write_free(archive);
}

bool ArchiveWriter::formatOf(const QString &name, Format &format)
{
    const struct
    {
        const char *suffix;
        Format format;
    } formats[] = {{".tar", Format::Tar},
                   {".tar.gz", Format::TarGzip},
                   {".tar.xz", Format::TarXz},
                   {".tar.zst", Format::TarZstd},
                   {".zip", Format::Zip}};
    if (name == QLatin1String("-")) {
        format = Format::Tar;
        return true;
    }
    // The order of the table does not matter: "a.tar.gz" does not end in ".tar". A bare ".zip" is
    // refused, as nothing precedes the suffix, and format is then left unset.
    for (const auto &known : formats) {
        const QLatin1String suffix(known.suffix);
        if (name.endsWith(suffix, Qt::CaseInsensitive) && name.size() > suffix.size()) {
            format = known.format;
            return true;
        }
    }
    return false;
}

// Reports either the full size or -1, never a partial count. When abandoned it claims success, so
// that libarchive can wind down without anything reaching the descriptor.
ssize_t ArchiveWriter::writeOut(struct archive *archive, void *writer, const void *data,
                                size_t size)
{
    auto *self = static_cast<ArchiveWriter *>(writer);
    if (self->abandoned)
        return ssize_t(size);
    const char *bytes = static_cast<const char *>(data);
    const int error = self->gzip ? self->gzip->write(bytes, size)
                                 : FullWrite::write(self->fd, bytes, qsizetype(size));
    if (error == 0)
        return ssize_t(size);
    archive_set_error(archive, error, "%s", qPrintable(SystemError::text(error)));
    return -1;
}

// Runs when libarchive closes its output, after the last writeOut(). An error from finishing the
// gzip stream thereby becomes a failure of close().
int ArchiveWriter::finishOut(struct archive *archive, void *writer)
{
    auto *self = static_cast<ArchiveWriter *>(writer);
    if (self->abandoned || !self->gzip)
        return ARCHIVE_OK;
    const int error = self->gzip->finish();
    if (error == 0)
        return ARCHIVE_OK;
    archive_set_error(archive, error, "%s", qPrintable(SystemError::text(error)));
    return ARCHIVE_FATAL;
}

// libarchive converts entry names by the thread's character set, hence the UTF-8 locale. If it
// cannot be made, utf8 is null and the thread's locale stays as it was.
ArchiveWriter::ArchiveWriter(Format format, const struct timespec &modified)
    : utf8(::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr)))
    , previousLocale(utf8 ? ::uselocale(utf8) : locale_t(nullptr))
    , written(archive_write_new())
    , modified(modified)
    , format(format)
{
    struct archive *archive = written.get();
    if (format == Format::Zip) {
        archive_write_set_format_zip(archive);
        return;
    }
    archive_write_set_format_gnutar(archive);
    // Plain tar and TarGzip add no filter here; a gzip filter as well would compress the stream
    // twice.
    switch (format) {
    case Format::TarXz:
        archive_write_add_filter_xz(archive);
        break;
    case Format::TarZstd:
        archive_write_add_filter_zstd(archive);
        // Zstandard compresses on threads of its own, at the same level, as xz does by default.
        archive_write_set_filter_option(archive, "zstd", "threads",
                                        QByteArray::number(std::clamp(QThread::idealThreadCount(),
                                                                      1, MaxCompressingThreads))
                                            .constData());
        break;
    default:
        break;
    }
}

ArchiveWriter::~ArchiveWriter()
{
    // An archive not closed is abandoned as it is: what libarchive still writes as it goes
    // (the rest of a block, the end) goes nowhere, so that whoever reads a stream cut short is
    // told that it is.
    abandoned = !closed;
    // This must come first: freeing may still call back into this object, which reads abandoned
    // and gzip.
    written.reset();
    gzip.reset();
    if (utf8) {
        ::uselocale(previousLocale);
        ::freelocale(utf8);
    }
}

QString ArchiveWriter::open(int fd)
{
    this->fd = fd;
    if (format == Format::TarGzip) {
        gzip = std::make_unique<GzipMembers>(fd,
                                             std::clamp(QThread::idealThreadCount(), 1,
                                                        MaxCompressingThreads));
    }
    // As archive_write_open_fd() does: a file ends where the archive does, a pipe or a device
    // gets whole blocks.
    struct stat status;
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    // With 1 the last block is not padded; with 0 it is filled to the full block size.
    archive_write_set_bytes_in_last_block(written.get(), regular ? 1 : 0);
    if (archive_write_open2(written.get(), this, nullptr, writeOut, finishOut, nullptr)
        != ARCHIVE_OK) {
        return failure();
    }
    return QString();
}

QString ArchiveWriter::addFolder(const QByteArray &path)
{
    const Entry entry(archive_entry_new());
    archive_entry_set_pathname_utf8(entry.get(), path.constData());
    archive_entry_set_filetype(entry.get(), AE_IFDIR);
    archive_entry_set_perm(entry.get(), 0755);
    archive_entry_set_mtime(entry.get(), modified.tv_sec, 0);
    return archive_write_header(written.get(), entry.get()) == ARCHIVE_OK ? QString() : failure();
}

QString ArchiveWriter::addFile(const QByteArray &path, const QByteArray &bytes)
{
    const Entry entry(archive_entry_new());
    archive_entry_set_pathname_utf8(entry.get(), path.constData());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    // The size has to be known before the header is written, since a tar header precedes its data.
    archive_entry_set_size(entry.get(), bytes.size());
    archive_entry_set_mtime(entry.get(), modified.tv_sec, 0);
    if (archive_write_header(written.get(), entry.get()) != ARCHIVE_OK)
        return failure();
    // A short count is a failure too; an empty file passes, as 0 equals 0.
    if (archive_write_data(written.get(), bytes.constData(), size_t(bytes.size())) != bytes.size())
        return failure();
    return QString();
}

QString ArchiveWriter::close()
{
    if (archive_write_close(written.get()) != ARCHIVE_OK)
        return failure();
    // Set only on success, so an archive whose close failed is still abandoned by the destructor.
    closed = true;
    return QString();
}

QString ArchiveWriter::failure() const
{
    // A positive code is taken as an errno, such as ENOSPC stored by writeOut(); otherwise
    // libarchive's own message is used, if it has one.
    const int error = archive_errno(written.get());
    if (error > 0)
        return SystemError::text(error);
    const char *text = archive_error_string(written.get());
    return text ? QString::fromUtf8(text) : tr("the archive cannot be written");
}
