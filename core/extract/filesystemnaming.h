#ifndef FILESYSTEMNAMING_H
#define FILESYSTEMNAMING_H

#include <QByteArray>
#include <QString>

// How the file system of one folder takes the names of the entries made in it: which
// characters it refuses, and how long a name may be.
//
// The file systems of Windows that cards and shared disks carry (exFAT, FAT, NTFS, whether the
// kernel or FUSE serves them) refuse : ? * " < > | and the control characters in a name, and
// Windows cannot open an entry whose name ends in a dot or a space (FAT drops the dot, which
// would make "Trail." and "Trail" one file). On them each such character becomes "_", as a
// separator does everywhere, and a name may hold 255 UTF-16 units (FAT also 255 bytes). Every
// other file system takes any character but "/" and the zero character, and a name of as many
// bytes as it says (255 on ext4, tmpfs and btrfs); its names stay as they are.
//
// A name that is too long is shortened at the end of a character as the reader sees it (a
// letter with its accents, a character beyond 16 bits whole), so that it fits with the suffix
// that follows it: a file's number and ".mlt".
class FileSystemNaming
{
public:
    // The naming of the file system of the open folder handle. A file system served by FUSE
    // over a block device is taken for one of Windows': FUSE serves those where the kernel has
    // no driver for them (see of()).
    static FileSystemNaming of(int handle);

    // name, with every character that this file system refuses as "_". name holds no
    // separator or zero character (see ExportPlan::pathComponent).
    QString component(QString name) const;
    // stem + suffix as the file system gets it: the stem shortened, where the whole does not
    // fit, to the longest start of it that does; a trailing dot or space that the file system
    // refuses is "_".
    QByteArray fitted(const QString &stem, const QString &suffix) const;

private:
    bool windowsNames = false;
    qsizetype maxBytes = 255;
    qsizetype maxUnits = -1; // UTF-16 units; -1 where only bytes count
};

#endif
