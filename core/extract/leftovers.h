#ifndef LEFTOVERS_H
#define LEFTOVERS_H

#include <QByteArray>
#include <QHash>
#include <QSet>

// Removes what an export of this tool that was killed left in a folder that a drop writes into:
// on a file system without unnamed files, part files (".velk-" base-36 digits ".part", see
// FileReplacer), and on one that folds names, a drop's hidden names folders (".velk-" digits
// ".names", see NameClaims) and its lock file (".velk-" digits ".lock"). Each is known by its
// exact name and kind, and by a lock (flock) that no live export holds:
// - a part file is locked by its writer for as long as it has that name;
// - a names folder is locked while its drop takes names in it, and a drop holds its lock file,
//   in its drop folder, locked for as long as any of its names folders may be in use: a names
//   folder is left while a lock file of its drop's digits, in it or a folder above it, is locked.
// Nothing else is touched: not a file of a similar name, not a link, not anything in a names
// folder but empty files and empty folders. Where the file system has no locks, nothing is
// removed. Whatever cannot be removed (another user's, in a folder that keeps them) stays.
class Leftovers
{
public:
    // Removes the leftovers directly in the open folder handle, the first time this drop meets
    // the folder of that identity (its device and inode).
    void removeIn(int handle, const QByteArray &identity);
    // The folder of that identity was made by this drop a moment ago: nothing is left in it.
    void madeEmpty(const QByteArray &identity);

private:
    // Whether the drop of the names folder name in the folder handle may still be live.
    bool dropIsLive(int handle, const QByteArray &namesFolder);

    QSet<QByteArray> sweptFolders;
    QHash<QByteArray, bool> liveDrops; // by names folder: whether its drop is live
};

#endif
