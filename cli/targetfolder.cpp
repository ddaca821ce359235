/*
 * Opens the path as it stands and, only on ENOENT, climbs to the deepest folder that opens, then
 * makes the missing names downwards, each beneath the handle of the one before. Folders already
 * made stay when a later step fails.
 */
#include "targetfolder.h"

#include "folderopening.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

FileDescriptor openByPath(const QByteArray &path)
{
    return FileDescriptor(
        ::open(path.isEmpty() ? "." : path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

} // namespace

FileDescriptor TargetFolder::make(const QString &path, int &error)
{
    const QByteArray bytes = QFile::encodeName(path);
    error = 0;
    FileDescriptor folder = openByPath(bytes);
    if (folder || errno != ENOENT) {
        error = folder ? 0 : errno;
        return folder;
    }
    // The deepest folder of the path that is there, and the names missing beneath it.
    QList<QByteArray> missing;
    QByteArray existing = bytes;
    while (!folder) {
        while (existing.endsWith('/') && existing.size() > 1)
            existing.chop(1);
        const qsizetype slash = existing.lastIndexOf('/');
        missing.prepend(existing.mid(slash + 1));
        // With only "/a" there, "/a/b/c" puts c and then b in front, so missing reads b, c. A
        // relative path can shrink to empty, which opens the current folder.
        existing.truncate(slash < 0 ? 0 : (slash == 0 ? 1 : slash));
        folder = openByPath(existing);
        if (!folder && (errno != ENOENT || existing.isEmpty() || existing == "/")) {
            error = errno;
            return folder;
        }
    }
    for (const QByteArray &name : std::as_const(missing)) {
        if (name.isEmpty())
            continue; // a doubled "/"
        // EEXIST passes because another process may have just made the folder; opening it next
        // decides.
        if (::mkdirat(folder.get(), name.constData(), 0777) != 0 && errno != EEXIST) {
            error = errno;
            return FileDescriptor();
        }
        folder = FolderOpening::inside(folder.get(), name, error);
        if (!folder)
            return folder;
    }
    return folder;
}
