#ifndef EXPORTPLAN_H
#define EXPORTPLAN_H

#include "dragpayload.h"
#include "filedescriptor.h"
#include "filesystemnaming.h"
#include "leftovers.h"
#include "nameclaims.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <atomic>
#include <utility>
#include <vector>

// The first phase of an export: walks a payload front to back, makes its folders inside the
// drop folder, and decides the name of every design's file, so that writers can then write
// the files in any order and on any thread.
//
// Placement: a folder entry that follows a design entry starts again from the drop folder; one
// that follows a folder entry nests inside it; an end-of-folder entry goes back to the folder
// that contained the folder it ends. A design goes into the current folder.
//
// Every folder is made and entered relative to its parent's open handle, never through a
// symbolic link: a link where a folder must go fails that folder and everything meant for it,
// and nothing outside the drop folder changes. Only the folder that entries go into and a few
// of the folders it lies in are held open: a folder further up that entries go back into, and
// the folder of each batch of files that the writers write, is opened again by its path beneath
// the drop folder, through no link, so that a drop holds a few handles however many folders it
// makes and however deep they nest (a desktop session may hold 1024). Every name is made one
// that the folder's file system takes (see FileSystemNaming): on a card's, the characters it
// refuses become "_", and a name too long is shortened. Within one drop a file name is used
// once per folder, as the folder's file system compares names (see NameClaims): a later design
// of the same name, or of one that became the same, gets " (2)", " (3)" and so on; two folders
// whose names became the same are one, as two of one name are. Each folder that the drop makes
// or enters is first rid of what a killed export left in it (see Leftovers). Memory grows with
// the payload, however deep it nests.
//
// A plan made in no folder (an archive's) places and names the same tree without a file system:
// nothing is made or opened, every folder takes names as the naming given says and compares
// them byte for byte, as a folder on ext4 or tmpfs does, and paths are counted from the tree's
// top.
class ExportPlan
{
    Q_DECLARE_TR_FUNCTIONS(ExportPlan)

public:
    struct File
    {
        int folder = 0;     // the folder's number, for openFolder()
        QByteArray name;    // the file's name in that folder, as the file system gets it
        QString designName; // as the payload gives it, for failures
        qint64 offset = -1;
        qint32 recordCount = 0;
        qint64 sequence = 0; // the entry's place in the payload
    };

    struct TopLevelFolder
    {
        QByteArray name;
        qint64 sequence = 0;
    };

    struct Failure
    {
        qint64 sequence = 0;
        QString name;
        QString reason;
    };

    // dropFolder: an open handle on the drop folder, which stays the caller's; pathLength: the
    // length of its path in bytes.
    ExportPlan(int dropFolder, qsizetype pathLength);
    // A plan in no folder, of names as naming takes them.
    explicit ExportPlan(const FileSystemNaming &naming);
    ExportPlan(const ExportPlan &) = delete;
    ExportPlan &operator=(const ExportPlan &) = delete;

    // Plans every entry of payload, or the entries before cancelled is set.
    void make(DragPayload &payload, const std::atomic<bool> &cancelled);

    // Whether the planned folder is the drop folder itself: it or a folder without a name in it,
    // at any depth.
    bool isDropFolder(int folder) const;
    // A new handle on the planned folder, which the caller closes, or -1 and failure says why.
    // The folder is opened again by its path beneath the drop folder, never through a symbolic
    // link. Safe on any number of threads at once once make() has returned.
    int openFolder(int folder, QString &failure) const;
    const std::vector<File> &files() const;
    // The planned folder's path beneath the drop folder: its names joined by "/", empty for the
    // drop folder itself.
    QByteArray pathOf(int folder) const;
    // The paths of the folders the plan made or entered beneath the drop folder, each once,
    // every folder after the one it lies in, leaving out those that failed.
    std::vector<QByteArray> folderPaths() const;
    // What could not even be planned, in payload order.
    const std::vector<Failure> &failures() const;
    // The folders made or found directly in the drop folder, each once, in payload order.
    const std::vector<TopLevelFolder> &topLevelFolders() const;

    // The name as one path component: separators and the zero character become "_", and "."
    // and ".." become "_" and "__". The result is taken as the file system will store it (an
    // unpaired surrogate as U+FFFD), so that names are compared as the files they become.
    static QString pathComponent(QString name);

private:
    struct Folder
    {
        FileDescriptor handle; // open while it or a folder a few levels inside it takes entries
        QString failure; // why the folder could not be made or opened again, when it could not
    };

    struct PlacedFolder
    {
        int parent = -1;
        QByteArray name; // in the parent; empty: the parent itself
        qsizetype pathLength = 0;
        QByteArray identity;     // device and inode: two paths to one folder claim as one
        FileSystemNaming naming; // of the folder's file system, for the names made in it
    };

    void enterFolder(const QString &name, qint64 sequence);
    void leaveFolder();
    // Closes the folder's handle, if it is open and not the drop folder's.
    void closeFolder(int folder);
    void addDesign(const DragPayload::Entry &design, qint64 sequence);
    int makeFolder(int parent, const QByteArray &name, QString &failure);
    // The open handle of the folder, or -1.
    int handleOf(int folder) const;
    // Whether entries can go into the folder: it is open, or, in no folder, did not fail.
    bool takesEntries(int folder) const;
    // The naming of the folder's file system, asked once for each device of the drop.
    FileSystemNaming namingOf(int handle, const QByteArray &identity);

    const int dropHandle;
    const bool onDisk;                   // false: a plan in no folder
    std::vector<Folder> placedFolders;   // the drop folder's holds no handle: see dropHandle
    std::vector<PlacedFolder> placement; // beside placedFolders, index for index
    std::vector<File> plannedFiles;
    std::vector<TopLevelFolder> topFolders;
    std::vector<Failure> planFailures;
    int currentFolder = 0;
    std::vector<int> enclosingFolders; // of each open folder entry, innermost last
    bool followsFolderEntry = false;   // the entry before was a folder or end-of-folder entry
    NameClaims fileNames;
    std::vector<std::pair<QByteArray, FileSystemNaming>> namings; // by the device's bytes
    Leftovers leftovers;
};

#endif
