#ifndef FOLDERATTRIBUTES_H
#define FOLDERATTRIBUTES_H

// The inode flags of a folder, as FS_IOC_GETFLAGS gives them: among them the casefold flag
// (CasefoldFlag, the kernel's FS_CASEFOLD_FL) with which ext4, tmpfs and f2fs compare the
// names in that one folder without regard to case, and which the folders made in it inherit.
// A class of its own so that a test can give a folder flags that no file system on its machine
// can set. Built where the system headers know no such flags, the system keeps none.
class FolderAttributes
{
public:
    // The kernel's value of FS_CASEFOLD_FL, part of its interface.
    static constexpr int CasefoldFlag = 0x40000000;

    virtual ~FolderAttributes() = default;

    // Whether the file system of the open folder handle keeps flags; flags gets the folder's.
    virtual bool read(int handle, int &flags) const;

    // The flags as the file system keeps them.
    static const FolderAttributes &system();
};

#endif
