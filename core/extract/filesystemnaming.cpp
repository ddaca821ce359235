#include "filesystemnaming.h"

#include <QFile>
#include <QStringEncoder>
#include <QTextBoundaryFinder>

#include <algorithm>

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>

namespace {

// The types that statfs gives the file systems of Windows, as their drivers set them.
constexpr unsigned long ExfatType = 0x2011BAB0;
constexpr unsigned long NtfsType = 0x5346544e;  // the old kernel driver
constexpr unsigned long Ntfs3Type = 0x7366746e; // the kernel's ntfs3
constexpr unsigned long FuseType = 0x65735546;
constexpr qsizetype WindowsNameUnits = 255;

// The type of the mount of device as /proc/self/mountinfo gives it ("fuseblk", "fuse.sshfs"),
// or empty when it is not listed.
QByteArray mountTypeOf(dev_t device)
{
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    if (!mounts.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray number = QByteArray::number(major(device)) + ':'
        + QByteArray::number(minor(device));
    for (QByteArray line = mounts.readLine(); !line.isEmpty(); line = mounts.readLine()) {
        // "id parent major:minor root mount-point options [tags] - type source options"
        const qsizetype separator = line.indexOf(" - ");
        if (separator < 0 || line.split(' ').value(2) != number)
            continue;
        return line.mid(separator + 3).split(' ').value(0);
    }
    return QByteArray();
}

// Whether a FUSE mount of this type serves one of Windows' file systems: FUSE over a block
// device is how Linux reads exFAT and NTFS where the kernel cannot (exfat-fuse, ntfs-3g),
// and a few name their subtype.
bool isWindowsFuse(const QByteArray &type)
{
    return type == "fuseblk" || type.startsWith("fuseblk.") || type == "fuse.exfat"
        || type == "fuse.ntfs-3g" || type == "fuse.lowntfs-3g";
}

qsizetype utf8Bytes(QChar c)
{
    if (c.unicode() < 0x80)
        return 1;
    if (c.unicode() < 0x800 || c.isSurrogate()) // a surrogate pair is 4 bytes
        return 2;
    return 3;
}

qsizetype utf8Bytes(const QString &text)
{
    qsizetype bytes = 0;
    for (QChar c : text)
        bytes += utf8Bytes(c);
    return bytes;
}

bool refusedOnWindows(QChar c)
{
    static const QString refused = QStringLiteral(":?*\"<>|");
    return c.unicode() < 0x20 || refused.contains(c);
}

} // namespace

FileSystemNaming FileSystemNaming::of(int handle)
{
    FileSystemNaming naming;
    struct statfs fileSystem;
    if (::fstatfs(handle, &fileSystem) != 0)
        return naming;
    const auto type = static_cast<unsigned long>(fileSystem.f_type);
    bool windows = type == MSDOS_SUPER_MAGIC || type == ExfatType || type == NtfsType
        || type == Ntfs3Type;
    struct stat status;
    if (type == FuseType && ::fstat(handle, &status) == 0)
        windows = isWindowsFuse(mountTypeOf(status.st_dev));
    if (windows) {
        naming.windowsNames = true;
        naming.maxUnits = WindowsNameUnits;
        // FAT also takes no more than 255 bytes of UTF-8; the others count units alone.
        naming.maxBytes = type == MSDOS_SUPER_MAGIC ? 255 : -1;
    } else if (fileSystem.f_namelen > 0 && fileSystem.f_namelen < naming.maxBytes) {
        naming.maxBytes = fileSystem.f_namelen;
    }
    return naming;
}

QString FileSystemNaming::component(QString name) const
{
    if (windowsNames) {
        for (QChar &c : name) {
            if (refusedOnWindows(c))
                c = QLatin1Char('_');
        }
    }
    return name;
}

QByteArray FileSystemNaming::fitted(const QString &stem, const QString &suffix) const
{
    const qsizetype suffixBytes = utf8Bytes(suffix);
    const auto fits = [&](qsizetype bytes, qsizetype units) {
        return (maxBytes < 0 || bytes + suffixBytes <= maxBytes)
            && (maxUnits < 0 || units + suffix.size() <= maxUnits);
    };
    const QString &end = suffix.isEmpty() ? stem : suffix;
    const bool refusedEnd = windowsNames
        && (end.endsWith(QLatin1Char('.')) || end.endsWith(QLatin1Char(' ')));
    const qsizetype stemBytes = utf8Bytes(stem);
    const auto surrogate = [](QChar c) { return c.isSurrogate(); };
    if (fits(stemBytes, stem.size()) && !refusedEnd
        && std::none_of(stem.cbegin(), stem.cend(), surrogate)
        && std::none_of(suffix.cbegin(), suffix.cend(), surrogate)) {
        // The whole name fits as it is, and utf8Bytes() counts its bytes exactly: encoded
        // straight into them, one allocation for a name that every design of a drop needs.
        QByteArray bytes(stemBytes + suffixBytes, Qt::Uninitialized);
        QStringEncoder toUtf8(QStringConverter::Utf8);
        toUtf8.appendToBuffer(toUtf8.appendToBuffer(bytes.data(), stem), suffix);
        return bytes;
    }
    QString name = stem;
    if (!fits(stemBytes, stem.size())) {
        // The longest start that fits and ends where a character as the reader sees it ends;
        // where even the first one does not fit (a letter under a great many accents), the
        // longest that ends at a code point.
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, stem);
        qsizetype characterEnd = 0;
        qsizetype codePointEnd = 0;
        qsizetype bytes = 0;
        for (qsizetype at = 0; at < stem.size() && fits(bytes, at); ++at) {
            if (!stem.at(at).isLowSurrogate()) {
                codePointEnd = at;
                characters.setPosition(at);
                if (characters.isAtBoundary())
                    characterEnd = at;
            }
            bytes += utf8Bytes(stem.at(at));
        }
        name.truncate(characterEnd > 0 ? characterEnd : codePointEnd);
    }
    name += suffix;
    if (windowsNames && (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' '))))
        name.back() = QLatin1Char('_');
    return QFile::encodeName(name);
}
