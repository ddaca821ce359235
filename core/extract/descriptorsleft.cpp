#include "descriptorsleft.h"

#include "filedescriptor.h"

#include <cerrno>
#include <cstdlib>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>

namespace {

struct DirectoryCloser
{
    void operator()(DIR *directory) const { ::closedir(directory); }
};

} // namespace

int DescriptorsLeft::count(int enough)
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return enough;
    FileDescriptor opened(::open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!opened)
        return errno == EMFILE || errno == ENFILE ? 0 : enough;
    const int listing = opened.get();
    const std::unique_ptr<DIR, DirectoryCloser> entries(::fdopendir(listing));
    if (!entries)
        return enough;
    opened.release(); // the listing closes it
    // Descriptors at or above the limit, opened before it was lowered, take no free number.
    rlim_t inUse = 0;
    while (const dirent *entry = ::readdir(entries.get())) {
        char *end = nullptr;
        const unsigned long number = std::strtoul(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0' && int(number) != listing
            && number < limit.rlim_cur) {
            ++inUse;
        }
    }
    // The listing's own descriptor is free again once it is closed.
    const rlim_t left = limit.rlim_cur > inUse ? limit.rlim_cur - inUse : 0;
    return left < rlim_t(enough) ? int(left) : enough;
}
