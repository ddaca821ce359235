/*
 * Lists a folder through a second descriptor, opened as "." so that it has a read position of its
 * own, which a duplicated descriptor would share.
 */
#include "folderentries.h"

#include "filedescriptor.h"

#include <memory>

#include <dirent.h>
#include <fcntl.h>

namespace {

struct FolderCloser
{
    void operator()(DIR *folder) const { ::closedir(folder); }
};

} // namespace

std::vector<QByteArray> FolderEntries::of(int folder)
{
    std::vector<QByteArray> names;
    FileDescriptor own(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!own)
        return names;
    const std::unique_ptr<DIR, FolderCloser> listing(::fdopendir(own.get()));
    if (!listing)
        return names;
    // Released only once fdopendir() has succeeded; on the early return above, own still closes
    // the descriptor.
    own.release(); // the listing closes it
    while (const dirent *entry = ::readdir(listing.get())) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
    }
    return names;
}
