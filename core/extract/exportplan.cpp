#include "exportplan.h"

#include "existingfile.h"
#include "folderopening.h"
#include "systemerror.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr int DropFolder = 0;
// How many of the folders that the current one lies in are held open while the payload is
// planned: as many as a catalogue's drag nests, and more, but not one for each level of a
// foreign payload nested as deep as a path goes.
constexpr size_t OpenEnclosingFolders = 16;

QString reasonOf(int error)
{
    return SystemError::text(error);
}

// The device and inode of status, as bytes for a hash key.
QByteArray identityOf(const struct stat &status)
{
    QByteArray identity(sizeof status.st_dev + sizeof status.st_ino, Qt::Uninitialized);
    memcpy(identity.data(), &status.st_dev, sizeof status.st_dev);
    memcpy(identity.data() + sizeof status.st_dev, &status.st_ino, sizeof status.st_ino);
    return identity;
}

// The open folder's identity, or none.
QByteArray identityOf(int handle)
{
    struct stat status;
    return ::fstat(handle, &status) == 0 ? identityOf(status) : QByteArray();
}

// The identity of the folder name inside the open folder parent, looked at without following
// a link; error is ELOOP for a link and ENOTDIR for anything else but a folder.
QByteArray identityOf(int parent, const QByteArray &name, int &error)
{
    struct stat status;
    if (::fstatat(parent, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        error = errno;
    else if (!S_ISDIR(status.st_mode))
        error = S_ISLNK(status.st_mode) ? ELOOP : ENOTDIR;
    return error == 0 ? identityOf(status) : QByteArray();
}

} // namespace

ExportPlan::ExportPlan(int dropFolder, qsizetype pathLength, ExistingFiles existing, Making making)
    : dropHandle(dropFolder)
    , existing(existing)
    , making(making)
    , onDisk(true)
    , fileNames(dropFolder, FolderAttributes::system(),
                making == Making::Folders ? NameClaims::Asking::FileSystem
                                          : NameClaims::Asking::WithoutWriting)
{
    placedFolders.push_back({});
    const QByteArray identity = identityOf(dropFolder);
    placement.push_back({-1, QByteArray(), pathLength, identity, namingOf(dropFolder, identity)});
    if (making == Making::Folders)
        leftovers.removeIn(dropFolder, identity);
}

ExportPlan::ExportPlan(const FileSystemNaming &naming)
    : dropHandle(-1)
    , existing(ExistingFiles::Replace)
    , making(Making::Folders)
    , onDisk(false)
    , fileNames(-1)
{
    placedFolders.push_back({});
    // A folder in no file system is told by its path, so that two folder entries of one name
    // share their names, as the one folder they make on disk does.
    placement.push_back({-1, QByteArray(), 0, QByteArrayLiteral("/"), naming});
}

void ExportPlan::make(DragPayload &payload, const std::atomic<bool> &cancelled,
                      const FilesPlanned &planned)
{
    plannedFiles.reserve(size_t(payload.designEntriesAtMost()));
    // Every folder entry adds a folder at most, beside the drop folder.
    const size_t foldersAtMost = size_t(payload.folderEntriesAtMost()) + 1;
    placedFolders.reserve(foldersAtMost);
    placement.reserve(foldersAtMost);
    payloadBytes = payload.toBytes();
    if (existing != ExistingFiles::Keep)
        filesPlanned = planned;
    DragPayload::Entry entry;
    qint64 sequence = 0;
    while (!cancelled.load(std::memory_order_relaxed) && payload.readEntry(entry)) {
        switch (entry.flag) {
        case DragPayload::FolderEntry:
            enterFolder(entry.name, sequence);
            break;
        case DragPayload::DesignEntry:
            addDesign(entry, sequence);
            break;
        case DragPayload::EndOfFolderEntry:
            leaveFolder();
            break;
        default: // unknown entries carry nothing but their flag
            break;
        }
        ++sequence;
    }
    if (existing == ExistingFiles::Keep && !cancelled.load(std::memory_order_relaxed))
        nameBesideExisting();
    filesPlanned = planned;
    announcePlanned();
    filesPlanned = nullptr;
    fileNames.release([this](int folder) {
        QString failure;
        return openFolder(folder, failure);
    });
    // Nothing more goes into any folder: the writers open the ones they need again.
    closeFolder(currentFolder);
    for (int enclosing : enclosingFolders)
        closeFolder(enclosing);
    if (payload.isDamaged())
        planFailures.push_back(
            {sequence, tr("(damaged drag data)"), tr("the drag data is cut short"), -1, {}});
}

const std::vector<ExportPlan::File> &ExportPlan::files() const
{
    return plannedFiles;
}

QString ExportPlan::designName(const File &file) const
{
    return DragPayload::nameAt(payloadBytes, file.nameAt);
}

const std::vector<ExportPlan::Failure> &ExportPlan::failures() const
{
    return planFailures;
}

const std::vector<ExportPlan::TopLevelFolder> &ExportPlan::topLevelFolders() const
{
    return topFolders;
}

const std::vector<ExportPlan::EnteredFolder> &ExportPlan::enteredFolders() const
{
    return surveyedFolders;
}

bool ExportPlan::isMissing(int folder) const
{
    return placedFolders[size_t(folder)].missing;
}

QByteArray ExportPlan::pathOf(int folder) const
{
    std::vector<const QByteArray *> outward; // the names from the folder up to the drop folder
    for (int at = folder; at != DropFolder; at = placement[size_t(at)].parent) {
        if (!placement[size_t(at)].name.isEmpty())
            outward.push_back(&placement[size_t(at)].name);
    }
    QByteArray path;
    for (auto name = outward.rbegin(); name != outward.rend(); ++name)
        path += **name + '/';
    path.chop(1);
    return path;
}

bool ExportPlan::isDropFolder(int folder) const
{
    while (folder != DropFolder && placement[size_t(folder)].name.isEmpty())
        folder = placement[size_t(folder)].parent;
    return folder == DropFolder;
}

std::vector<QByteArray> ExportPlan::folderPaths() const
{
    std::vector<QByteArray> paths;
    QSet<QByteArray> seen;
    for (size_t folder = 1; folder < placement.size(); ++folder) {
        if (!placedFolders[folder].failure.isEmpty() || placement[folder].name.isEmpty())
            continue;
        const QByteArray path = pathOf(int(folder));
        if (!seen.contains(path)) {
            seen.insert(path);
            paths.push_back(path);
        }
    }
    return paths;
}

int ExportPlan::openFolder(int folder, QString &failure) const
{
    std::shared_lock<std::shared_mutex> reading(folderLock);
    if (!placedFolders[size_t(folder)].failure.isEmpty()) {
        failure = placedFolders[size_t(folder)].failure;
        return -1;
    }
    const QByteArray path = pathOf(folder);
    reading.unlock();
    int error = 0;
    FileDescriptor handle = path.isEmpty() ? FolderOpening::again(dropHandle, error)
                                           : FolderOpening::beneath(dropHandle, path, error);
    if (!handle)
        failure = FolderOpening::failureText(error);
    return handle.release();
}

void ExportPlan::announcePlanned()
{
    if (filesPlanned && plannedFiles.size() > filesAnnounced) {
        filesAnnounced = plannedFiles.size();
        filesPlanned(filesAnnounced);
    }
}

void ExportPlan::enterFolder(const QString &name, qint64 sequence)
{
    announcePlanned();
    if (!followsFolderEntry) {
        closeFolder(currentFolder);
        for (int enclosing : enclosingFolders)
            closeFolder(enclosing);
        currentFolder = DropFolder;
        enclosingFolders.clear();
    }
    enclosingFolders.push_back(currentFolder);
    // The folders a few levels up stay open, for the end-of-folder entries that go back into
    // them; one further up is opened again if they do.
    if (enclosingFolders.size() > OpenEnclosingFolders)
        closeFolder(enclosingFolders[enclosingFolders.size() - 1 - OpenEnclosingFolders]);
    const int parent = currentFolder;
    const FileSystemNaming &naming = placement[size_t(parent)].naming;
    const QByteArray component = naming.fitted(naming.component(pathComponent(name)), QString());
    QString failure;
    currentFolder = makeFolder(parent, component, failure);
    // A survey lists every folder once; a drop keeps those directly in the drop folder.
    const bool listed = making != Making::Folders || isDropFolder(parent);
    if (!failure.isEmpty()) {
        planFailures.push_back({sequence, name, failure, parent, component});
    } else if (listed && !component.isEmpty()
               && fileNames.claimFolder(handleOf(parent), placement[size_t(parent)].identity,
                                        parent, component)) {
        if (making != Making::Folders)
            surveyedFolders.push_back({currentFolder, sequence});
        if (isDropFolder(parent))
            topFolders.push_back({component, sequence});
    }
    followsFolderEntry = true;
}

void ExportPlan::leaveFolder()
{
    announcePlanned();
    closeFolder(currentFolder);
    if (enclosingFolders.empty()) {
        currentFolder = DropFolder;
    } else {
        currentFolder = enclosingFolders.back();
        enclosingFolders.pop_back();
    }
    followsFolderEntry = true;
}

void ExportPlan::closeFolder(int folder)
{
    placedFolders[size_t(folder)].handle.close();
}

int ExportPlan::handleOf(int folder) const
{
    return folder == DropFolder ? dropHandle : placedFolders[size_t(folder)].handle.get();
}

int ExportPlan::openedHandle(int folder)
{
    Folder &placed = placedFolders[size_t(folder)];
    if (onDisk && folder != DropFolder && !placed.handle && placed.failure.isEmpty()
        && !placed.missing) {
        QString failure;
        placed.handle.reset(openFolder(folder, failure));
        // Writers may be writing the files planned there already.
        if (!failure.isEmpty()) {
            const std::lock_guard<std::shared_mutex> writing(folderLock);
            placed.failure = failure;
        }
    }
    return handleOf(folder);
}

bool ExportPlan::takesEntries(int folder) const
{
    return placedFolders[size_t(folder)].failure.isEmpty();
}

void ExportPlan::addDesign(const DragPayload::Entry &design, qint64 sequence)
{
    followsFolderEntry = false;
    const bool missing = placedFolders[size_t(currentFolder)].missing;
    if (missing && making == Making::NothingPlanningMissing)
        return;
    const int handle = placedFolders[size_t(currentFolder)].namedUnopened
        ? -1
        : openedHandle(currentFolder);
    const PlacedFolder &place = placement[size_t(currentFolder)];
    const QString component = place.naming.component(pathComponent(design.name));
    const auto fail = [&](const QString &reason) {
        planFailures.push_back({sequence, design.name, reason, currentFolder,
                                QFile::encodeName(component + QLatin1String(".mlt"))});
    };
    if (!missing && !takesEntries(currentFolder)) {
        fail(placedFolders[size_t(currentFolder)].failure);
        return;
    }
    int error = 0;
    const QByteArray name = fileNames.claim(handle, place.identity, currentFolder, component,
                                            place.naming, error);
    if (name.isEmpty()) {
        fail(reasonOf(error));
        return;
    }
    if (placement[size_t(currentFolder)].pathLength + 1 + name.size() >= PATH_MAX) {
        fail(reasonOf(ENAMETOOLONG));
        return;
    }
    plannedFiles.push_back(
        {currentFolder, name, design.nameAt, design.offset, design.recordCount, sequence, {}});
    if (plannedFiles.size() - filesAnnounced >= FilesPlannedStep)
        announcePlanned();
}

// Gives each file whose name is there already in its folder its kept name, once every design
// has its own name, so that no kept name is one that a later design of the drop gets.
void ExportPlan::nameBesideExisting()
{
    int opened = -1;
    FileDescriptor handle;
    for (File &file : plannedFiles) {
        if (placedFolders[size_t(file.folder)].missing)
            continue;
        if (file.folder != opened) {
            QString failure;
            handle.reset(openFolder(file.folder, failure));
            opened = file.folder;
        }
        if (!handle || !ExistingFile::isThere(handle.get(), file.name))
            continue;
        // Where no name can be had, the writer numbers the file as it writes it.
        const PlacedFolder &place = placement[size_t(file.folder)];
        int error = 0;
        file.keptName = fileNames.claim(handle.get(), place.identity, file.folder,
                                        place.naming.component(pathComponent(designName(file))),
                                        place.naming, error, NameClaims::Entries::Count);
    }
}

QByteArray ExportPlan::numberedName(const File &file, int n) const
{
    const FileSystemNaming &naming = placement[size_t(file.folder)].naming;
    return naming.fitted(naming.component(pathComponent(designName(file))),
                         QStringLiteral(" (%1).mlt").arg(n));
}

// Makes the folder name inside parent, or takes the one that is there, and opens it without
// following a link; one made just now whose names are compared byte for byte is looked at
// without following a link and left unopened, since nothing the plan does needs it open.
// Returns the new folder's index; failure says why it cannot be used, and the folders and
// designs meant for it fail for the same reason.
int ExportPlan::makeFolder(int parent, const QByteArray &name, QString &failure)
{
    // The parent is opened where it was not, or fails with the reason it cannot be.
    const int parentHandle = openedHandle(parent);
    const qsizetype pathLength = placement[size_t(parent)].pathLength
        + (name.isEmpty() ? 0 : 1 + name.size());
    FileDescriptor handle;
    int error = 0;
    bool missing = false;
    bool made = false; // by this drop, just now
    QByteArray identity;
    if (placedFolders[size_t(parent)].missing) {
        missing = true;
    } else if (!takesEntries(parent)) {
        failure = placedFolders[size_t(parent)].failure;
    } else if (!onDisk && pathLength < PATH_MAX) {
        const PlacedFolder &place = placement[size_t(parent)];
        const QByteArray byPath = name.isEmpty() ? place.identity : place.identity + name + '/';
        placedFolders.push_back({});
        placement.push_back({parent, name, pathLength, byPath, place.naming});
        return int(placedFolders.size() - 1);
    } else if (name.isEmpty()) {
        // A folder without a name is the folder it would be made in, as its path says.
        handle = FolderOpening::again(parentHandle, error);
    } else if (pathLength >= PATH_MAX) {
        // Past what a path may hold: nothing deeper could be opened by its path anyway.
        error = ENAMETOOLONG;
    } else if (making != Making::Folders) {
        handle = FolderOpening::inside(parentHandle, name, error);
        missing = error == ENOENT;
        if (missing)
            error = 0;
    } else if (::mkdirat(parentHandle, name.constData(), 0777) == 0) {
        made = true;
        identity = identityOf(parentHandle, name, error);
    } else if (errno != EEXIST) {
        error = errno;
    } else {
        handle = FolderOpening::inside(parentHandle, name, error);
    }
    if (error != 0)
        failure = FolderOpening::failureText(error);
    // A folder that a survey finds missing is told by its place, and named as its parent is;
    // so is one made just now, which lies on its parent's file system.
    const PlacedFolder &inParent = placement[size_t(parent)];
    FileSystemNaming naming;
    bool namedUnopened = false;
    if (missing) {
        identity = inParent.identity + (name.isEmpty() ? QByteArray() : '/' + name);
        naming = inParent.naming;
    } else if (made && error == 0) {
        naming = inParent.naming;
        namedUnopened = !fileNames.madeIn(parentHandle, inParent.identity, parent, identity);
        if (!namedUnopened)
            handle = FolderOpening::inside(parentHandle, name, error);
        if (error != 0)
            failure = FolderOpening::failureText(error);
    } else if (handle) {
        identity = identityOf(handle.get());
        naming = namingOf(handle.get(), identity);
    }
    const int opened = handle.get();
    placedFolders.push_back({std::move(handle), failure, missing, namedUnopened});
    placement.push_back({parent, name, pathLength, identity, naming});
    if (made && failure.isEmpty())
        leftovers.madeEmpty(identity);
    else if (opened >= 0 && making == Making::Folders)
        leftovers.removeIn(opened, identity);
    return int(placedFolders.size() - 1);
}

FileSystemNaming ExportPlan::namingOf(int handle, const QByteArray &identity)
{
    const QByteArray device = identity.left(qsizetype(sizeof(dev_t)));
    for (const auto &[known, naming] : namings) {
        if (known == device)
            return naming;
    }
    const FileSystemNaming naming = FileSystemNaming::of(handle);
    if (!device.isEmpty())
        namings.emplace_back(device, naming);
    return naming;
}

QString ExportPlan::pathComponent(QString name)
{
    // File names are UTF-8, which changes nothing but unpaired surrogates: a name without
    // surrogates or separators is taken as it is, without a copy.
    const auto changes = [](QChar c) {
        return c.isSurrogate() || c == QLatin1Char('/') || c == QLatin1Char('\\')
            || c.unicode() == 0;
    };
    if (std::none_of(name.cbegin(), name.cend(), changes) && name != QLatin1String(".")
        && name != QLatin1String("..")) {
        return name;
    }
    name = QFile::decodeName(QFile::encodeName(name));
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QString(name.size(), QLatin1Char('_'));
    for (QChar &c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() == 0)
            c = QLatin1Char('_');
    }
    return name;
}
