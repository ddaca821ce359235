/*
 * Reads the inode flags of an open handle, through one shared instance built lazily.
 */
#include "folderattributes.h"

#include <linux/fs.h>
#include <sys/ioctl.h>

bool FolderAttributes::read(int handle, int &flags) const
{
    return ::ioctl(handle, FS_IOC_GETFLAGS, &flags) == 0;
}

const FolderAttributes &FolderAttributes::system()
{
    static const FolderAttributes flags;
    return flags;
}
