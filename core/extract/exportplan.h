#ifndef EXPORTPLAN_H
#define EXPORTPLAN_H

#include "dragpayload.h"
#include "existingfiles.h"
#include "filedescriptor.h"
#include "filesystemnaming.h"
#include "growingarray.h"
#include "leftovers.h"
#include "nameclaims.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <atomic>
#include <functional>
#include <shared_mutex>
#include <utility>
#include <vector>

// The first phase of an export: walks a payload front to back, makes its folders inside the
// drop folder, and decides the name of every design's file, so that writers can write the
// files in any order and on any thread, while the rest of the payload is still being planned.
//
// Placement: a folder entry that follows a design entry starts again from the drop folder; one
// that follows a folder entry nests inside it; an end-of-folder entry goes back to the folder
// that contained the folder it ends. A design goes into the current folder.
//
// Every folder is made and entered relative to its parent's open handle, never through a symbolic
// link: a link where a folder must go fails that folder and everything meant for it, and nothing
// outside the drop folder changes. Only the folder that entries go into and a few of the folders it
// lies in are held open: a folder further up that entries go back into, and the folder of each
// batch of files that the writers write, is opened again by its path beneath the drop folder,
// through no link, so that a drop holds a few handles however many folders it makes and however
// deep they nest (a desktop session may hold 1024). A folder is opened only where the plan needs
// it: to make folders in it, or to claim names where the file system compares them. A folder that
// the drop makes compares names as the folder it is made in does (it inherits the casefold flag):
// where that is byte for byte, its files are named without it being opened, so that a drop of many
// small folders costs the plan a mkdirat and an fstatat for each. Every name is made one that the
// folder's file system takes (see FileSystemNaming): on a card's, the characters it refuses become
// "_", and a name too long is shortened. Within one drop a file name is used once per folder, as
// the folder's file system compares names (see NameClaims): a later design of the same name, or of
// one that became the same, gets " (2)", " (3)" and so on; two folders whose names became the same
// are one, as two of one name are. Each folder that the drop makes or enters is first rid of what a
// killed export left in it (see Leftovers). Memory grows with the payload, however deep it nests.
//
// Where files that are there already are kept (ExistingFiles::Keep), each planned file whose
// name the folder holds an entry of already gets a second name too, numbered as a later design
// of its name is and neither there nor given out in this drop: the writer puts the file there
// where the entry holds other bytes.
//
// A survey (Making::Nothing) plans the same names and makes nothing: no folder, no hidden entry,
// no leftover removed (see NameClaims for how it tells folding). A folder that is there is
// opened read-only through no link, as a drop enters it; one that is not there is planned as
// one the drop would make, and so is everything in it. enteredFolders() then lists every folder
// of the drop once. A survey of what is there already (Making::NothingPlanningMissing) plans no
// design in a folder that is not there: only files that may be there are named.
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
        int folder = 0;       // the folder's number, for openFolder()
        QByteArray name;      // the file's name in that folder, as the file system gets it
        qsizetype nameAt = 0; // where the payload holds the design's name, for designName()
        qint64 offset = -1;
        qint32 recordCount = 0;
        qint64 sequence = 0; // the entry's place in the payload
        QByteArray keptName; // beside an entry of name that is there already (Keep); or empty
    };

    struct TopLevelFolder
    {
        QByteArray name;
        qint64 sequence = 0;
    };

    struct EnteredFolder
    {
        int folder = 0;
        qint64 sequence = 0;
    };

    struct Failure
    {
        qint64 sequence = 0;
        QString name;
        QString reason;
        int folder = -1;  // the planned folder it would have gone into; -1: none
        QByteArray entry; // the name it would have had there
    };

    // dropFolder: an open handle on the drop folder, which stays the caller's; pathLength: the
    // length of its path in bytes.
    enum class Making { Folders, Nothing, NothingPlanningMissing };
    ExportPlan(int dropFolder, qsizetype pathLength,
               ExistingFiles existing = ExistingFiles::Replace, Making making = Making::Folders);
    // A plan in no folder, of names as naming takes them.
    explicit ExportPlan(const FileSystemNaming &naming);
    ExportPlan(const ExportPlan &) = delete;
    ExportPlan &operator=(const ExportPlan &) = delete;

    // Called from make() with the number of files planned so far, n: files()[0, n) keep their
    // names from then on, and their folders can be opened (openFolder) on other threads while
    // make() goes on. It is called whenever FilesPlannedStep more files are planned in one
    // folder, before entries go into another folder, and once at the end with every file; where
    // existing files are kept (ExistingFiles::Keep), only at the end, since a kept name waits
    // for every design's own.
    using FilesPlanned = std::function<void(size_t n)>;
    static constexpr size_t FilesPlannedStep = 32;

    // Plans every entry of payload, or the entries before cancelled is set. Where filesPlanned
    // is given, the files planned can be read meanwhile: up to the number it was last called
    // with, from any thread.
    void make(DragPayload &payload, const std::atomic<bool> &cancelled,
              const FilesPlanned &filesPlanned = {});

    // Whether the planned folder is the drop folder itself: it or a folder without a name in it,
    // at any depth.
    bool isDropFolder(int folder) const;
    // A new handle on the planned folder, which the caller closes, or -1 and failure says why.
    // The folder is opened again by its path beneath the drop folder, never through a symbolic
    // link. Safe on any number of threads at once, for the folder of a file planned.
    int openFolder(int folder, QString &failure) const;
    // The planned folder's path beneath the drop folder, names separated by "/" as the file
    // system gets them; empty for the drop folder itself.
    QByteArray pathOf(int folder) const;
    const std::vector<File> &files() const;
    // The file's design name, as the payload gives it, for failures. Safe on any thread.
    QString designName(const File &file) const;
    // The file's name with the number n (from 2), as a later design of its name gets it in its
    // folder. Safe on any thread, for a file planned.
    QByteArray numberedName(const File &file, int n) const;
    // The paths of the folders the plan made or entered beneath the drop folder, each once,
    // every folder after the one it lies in, leaving out those that failed.
    std::vector<QByteArray> folderPaths() const;
    // What could not even be planned, in payload order.
    const std::vector<Failure> &failures() const;
    // The folders made or found directly in the drop folder, each once, in payload order.
    const std::vector<TopLevelFolder> &topLevelFolders() const;
    // A survey's: every folder with a name that the drop makes or enters, each once, in payload
    // order.
    const std::vector<EnteredFolder> &enteredFolders() const;
    // A survey's: whether the planned folder is not there yet, so that the drop would make it.
    bool isMissing(int folder) const;

    // The name as one path component: separators and the zero character become "_", and "."
    // and ".." become "_" and "__". The result is taken as the file system will store it (an
    // unpaired surrogate as U+FFFD), so that names are compared as the files they become.
    static QString pathComponent(QString name);

private:
    struct Folder
    {
        FileDescriptor handle; // open while the plan needs it and it or a folder a few levels
                               // inside it takes entries
        QString failure;      // why the folder could not be made or opened again, when it could not
        bool missing = false; // a survey's: not there yet
        bool namedUnopened = false; // made by this drop, its names compared byte for byte
    };

    struct PlacedFolder
    {
        int parent = -1;
        QByteArray name; // in the parent; empty: the parent itself
        qsizetype pathLength = 0;
        QByteArray identity;     // device and inode: two paths to one folder claim as one
        FileSystemNaming naming; // of the folder's file system, for the names made in it
    };

    // Tells filesPlanned of the files planned since it was last told.
    void announcePlanned();
    void enterFolder(const QString &name, qint64 sequence);
    void leaveFolder();
    // Closes the folder's handle, if it is open and not the drop folder's.
    void closeFolder(int folder);
    void addDesign(const DragPayload::Entry &design, qint64 sequence);
    void nameBesideExisting();
    int makeFolder(int parent, const QByteArray &name, QString &failure);
    // The open handle of the folder, or -1.
    int handleOf(int folder) const;
    // The folder's handle, opened again by its path where it is not open; -1 where it is
    // missing or failed, or cannot be opened, which then fails it.
    int openedHandle(int folder);
    // Whether entries can go into the folder: it did not fail.
    bool takesEntries(int folder) const;
    // The naming of the folder's file system, asked once for each device of the drop.
    FileSystemNaming namingOf(int handle, const QByteArray &identity);

    const int dropHandle;
    const ExistingFiles existing;
    const Making making;
    const bool onDisk; // false: a plan in no folder
    // Held exclusively while make() sets the failure of a folder whose files may be written
    // already, and shared by the writers that read it meanwhile.
    mutable std::shared_mutex folderLock;
    // Reserved for every folder the payload can hold before make() plans the first, so that
    // other threads read the folders of the files planned while make() adds more, without a
    // lock (see GrowingArray).
    GrowingArray<Folder> placedFolders;   // the drop folder's holds no handle: see dropHandle
    GrowingArray<PlacedFolder> placement; // beside placedFolders, index for index
    // Reserved for every design the payload can hold before make() plans the first, so that it
    // never moves while other threads read the files planned.
    std::vector<File> plannedFiles;
    QByteArray payloadBytes; // of the payload planned, which the files' design names lie in
    FilesPlanned filesPlanned;
    size_t filesAnnounced = 0;
    std::vector<TopLevelFolder> topFolders;
    std::vector<EnteredFolder> surveyedFolders;
    std::vector<Failure> planFailures;
    int currentFolder = 0;
    std::vector<int> enclosingFolders; // of each open folder entry, innermost last
    bool followsFolderEntry = false;   // the entry before was a folder or end-of-folder entry
    NameClaims fileNames;
    std::vector<std::pair<QByteArray, FileSystemNaming>> namings; // by the device's bytes
    Leftovers leftovers;
};

#endif
