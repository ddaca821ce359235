#ifndef NAMECLAIMS_H
#define NAMECLAIMS_H

#include "filedescriptor.h"
#include "filesystemnaming.h"
#include "folderattributes.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <sys/types.h>

#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

// The file names that one drop gives out, folder by folder, so that no two designs of a drop
// get one file. A folder is told by its identity (the bytes of its device, then of its inode),
// so two paths to one folder share its names. Names are compared as the folder's file system
// compares them: where it folds case (vfat, exFAT, NTFS, an SMB share), "Gear.mlt" and
// "gear.mlt" are one file.
//
// Whether a folder folds is decided folder by folder where the file system sets it so: on
// ext4, tmpfs and f2fs a folder folds when it has the casefold flag (FS_CASEFOLD_FL), read once
// for each folder that takes a name, told by device and inode; on btrfs none does. Any other
// file system folds all its folders or none, and how far (ASCII only, all of Unicode,
// normalization too) is asked of the file system itself: the first folder of each device that
// takes a name is probed once. In a folder that folds, every name given out is also made,
// empty, in a hidden folder inside it (which inherits the casefold flag), where the file system
// itself says whether a name is taken. The hidden folder has one name in every folder of the
// drop, so that a folder reached by two names that the file system folds into one finds it
// too, even where the file system gives the two a different identity (FUSE's exFAT does).
// release() removes them again. A folder given as handle -1 is in no file system (an archive's
// tree): its names are compared byte for byte.
//
// So that a drop that is killed leaves nothing that a later one cannot tell from a live drop's
// (see Leftovers), a hidden folder is locked (flock) while names are taken in it, and before the
// first is made, for a probe or for names, the drop makes a lock file of the same digits
// (".velk-" digits ".lock") in its drop folder, above every folder it writes into, and holds it
// locked until release().
//
// A survey (Asking::WithoutWriting) makes none of these: it reads casefold flags as a drop does,
// tells whether any other file system folds by looking up an entry of the folder under its name
// in other letters (where nothing in the folder tells, names are compared byte for byte), and
// compares folded names in memory, as Unicode folds case. A folder that is not there yet
// (handle -1) is told by the identity the caller gives it.
class NameClaims
{
public:
    // dropFolder: an open handle on the drop folder, open until release(), or -1 for names in
    // no file system (an archive's tree), which are compared byte for byte; folderAttributes:
    // where each folder's casefold flag is read.
    enum class Asking { FileSystem, WithoutWriting };
    explicit NameClaims(int dropFolder,
                        const FolderAttributes &folderAttributes = FolderAttributes::system(),
                        Asking asking = Asking::FileSystem);
    NameClaims(const NameClaims &) = delete;
    NameClaims &operator=(const NameClaims &) = delete;

    // The file name for a design called name in the open folder handle: name with ".mlt", or
    // with " (n).mlt" for the first n from 2 on that this drop has not given out there yet,
    // each fitted to the folder's naming (a long name shortened to leave room for its number).
    // folder is the caller's number for the folder, for release(). Numbering goes on where the
    // last claim of a name that fitted the same stopped, so that many designs of one name cost
    // no more per design than a few. Where the file system folds names but cannot be asked (its
    // disk is full, say), the result is empty and error says why: a name given out unasked
    // could be one file with another design's. Where entries count, a name that the folder
    // holds an entry of is taken too (a second name for a file kept beside one that is there).
    enum class Entries { Ignored, Count };
    QByteArray claim(int handle, const QByteArray &identity, int folder, const QString &name,
                     const FileSystemNaming &naming, int &error,
                     Entries entries = Entries::Ignored);
    // Whether the folder name is new in the open folder handle in this drop: false when it was
    // claimed there before under this name, or one that the file system folds into it.
    bool claimFolder(int handle, const QByteArray &identity, int folder, const QByteArray &name);

    // The folder of identity was made just now, empty, in the open folder parentHandle (of
    // parentIdentity, the caller's number parentFolder): it compares names as its parent does,
    // since a new folder inherits the casefold flag. Returns whether claims in it need its open
    // handle: false where its names are compared byte for byte, so that it need not be opened
    // to be given names (claim() with handle -1).
    bool madeIn(int parentHandle, const QByteArray &parentIdentity, int parentFolder,
                const QByteArray &identity);

    // Removes the hidden folders and the lock file; openFolder(folder) gives a new handle on a
    // folder, or -1.
    void release(const std::function<int(int folder)> &openFolder);

private:
    // Takes entryName (a file name, or a folder's name with "/") in the folder. Returns 0, EEXIST
    // when it is taken already, or the errno that kept the file system from being asked.
    int take(int handle, const QByteArray &identity, int folder, const QByteArray &entryName,
             Entries entries = Entries::Ignored);
    // What one folder's claims know: the names claimed so far, and whether it folds them, once
    // that is known.
    struct FolderClaims
    {
        QSet<QByteArray> names;
        std::optional<bool> folds;
    };
    // Hashes a folder identity for claimed.
    struct IdentityHash
    {
        size_t operator()(const QByteArray &identity) const { return qHash(identity); }
    };
    // The claims in the folder of that identity.
    FolderClaims &claimsIn(const QByteArray &identity);
    // How the folders of one device compare names.
    enum class Folding { Never, Always, ByFolder };

    // Whether the folder compares names other than byte for byte: by its casefold flag, or by
    // a probe on the first claim on its device. error gets the errno of a probe that could not
    // be made. The answer is kept in claims once it is certain.
    bool folds(int handle, const QByteArray &identity, int folder, FolderClaims &claims,
               int &error);
    // Whether the folder's file system finds the hidden folder by its name in capitals: made
    // there to ask, and kept when it does. Returns 0, or the errno that kept it from being made.
    int probe(int handle, int folder, bool &folding);
    // Takes entryName in the folder's hidden folder, as the file system compares names: returns
    // as take() does.
    int takeFolded(int handle, int folder, const QByteArray &entryName);
    // The folder's hidden folder, made first if it is not there yet, and locked, or -1 if it
    // cannot be. The last one opened stays open and locked (a drop claims its names folder by
    // folder).
    int openStandIn(int handle, int folder);
    // Makes the lock file in the drop folder and locks it, the first time it is called.
    void holdLockFile();

    const FolderAttributes &folderAttributes;
    const Asking asking;
    const int dropFolder;
    const QByteArray standInName; // the hidden folder's, random for each drop
    const QByteArray lockName;    // the lock file's, of the same digits
    FileDescriptor lockFile;
    bool lockFileTried = false;
    // The claims in each folder, by folder identity, with those of the folder that claimed last
    // at hand: a drop claims many names in one folder after another. A survey's folded names
    // begin with "\0", which no entry name holds.
    std::unordered_map<QByteArray, FolderClaims, IdentityHash> claimed; // its values never move
    QByteArray lastIdentity;
    FolderClaims *lastClaims = nullptr;
    QHash<QByteArray, int> nextCopy; // folder identity + first file name: where numbering goes on
    std::vector<std::pair<dev_t, Folding>> foldingDevices; // a drop's few devices, asked once each
    std::vector<int> standIns; // the folders that hidden folders were made in
    int heldFolder = -1;       // the folder whose hidden folder is open
    FileDescriptor heldHandle;
};

#endif
