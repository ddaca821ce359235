#include "descriptorsleft.h"

#include <cerrno>
#include <cstdlib>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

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
    const int listing = ::open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return errno == EMFILE || errno == ENFILE ? 0 : enough;
    const std::unique_ptr<DIR, DirectoryCloser> entries(::fdopendir(listing));
    if (!entries) {
        ::close(listing);
        return enough;
    }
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
