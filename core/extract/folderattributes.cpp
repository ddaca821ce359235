/*
 * Asks the kernel for a folder's inode flags by ioctl where the build has the casefold flag, and
 * otherwise answers false and leaves flags as it was.
 */
#include "folderattributes.h"

#include "platformconfig.h"

#if VELK_HAVE_CASEFOLD_FLAG
#include <linux/fs.h>
#include <sys/ioctl.h>

static_assert(FolderAttributes::CasefoldFlag == FS_CASEFOLD_FL, "the kernel's casefold flag");
#endif

bool FolderAttributes::read([[maybe_unused]] int handle, [[maybe_unused]] int &flags) const
{
#if VELK_HAVE_CASEFOLD_FLAG
    return ::ioctl(handle, FS_IOC_GETFLAGS, &flags) == 0;
#else
    return false;
#endif
}

const FolderAttributes &FolderAttributes::system()
{
    static const FolderAttributes flags;
    return flags;
}
