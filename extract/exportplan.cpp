#include "exportplan.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int DropFolder = 0;
// How many of the folders that the current one lies in are held open while the payload is
// planned: as many as a catalogue's drag nests, and more, but not one for each level of a
// foreign payload nested as deep as a path goes.
constexpr size_t OpenEnclosingFolders = 16;

QString reasonOf(int error)
{
    return qt_error_string(error);
}

// The folder's device and inode, as bytes for a hash key.
QByteArray identityOf(int handle)
{
    struct stat status;
    if (::fstat(handle, &status) != 0)
        return QByteArray();
    QByteArray identity(sizeof status.st_dev + sizeof status.st_ino, Qt::Uninitialized);
    memcpy(identity.data(), &status.st_dev, sizeof status.st_dev);
    memcpy(identity.data() + sizeof status.st_dev, &status.st_ino, sizeof status.st_ino);
    return identity;
}

} // namespace

ExportPlan::ExportPlan(int dropFolder, qsizetype pathLength)
    : fileNames(dropFolder)
{
    placedFolders.push_back({dropFolder, QString()});
    const QByteArray identity = identityOf(dropFolder);
    placement.push_back({-1, QByteArray(), pathLength, identity, namingOf(dropFolder, identity)});
    leftovers.removeIn(dropFolder, identity);
}

ExportPlan::~ExportPlan()
{
    for (size_t i = 1; i < placedFolders.size(); ++i)
        closeFolder(int(i));
}

void ExportPlan::make(DragPayload &payload, const std::atomic<bool> &cancelled)
{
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
    fileNames.release([this](int folder) {
        QString failure;
        return openFolder(folder, failure);
    });
    // Nothing more goes into any folder: the writers open the ones they need again.
    closeFolder(currentFolder);
    for (int enclosing : enclosingFolders)
        closeFolder(enclosing);
    if (payload.isDamaged())
        planFailures.push_back({sequence, tr("(damaged drag data)"),
                                tr("the drag data is cut short")});
}

const std::vector<ExportPlan::File> &ExportPlan::files() const
{
    return plannedFiles;
}

const std::vector<ExportPlan::Failure> &ExportPlan::failures() const
{
    return planFailures;
}

const std::vector<ExportPlan::TopLevelFolder> &ExportPlan::topLevelFolders() const
{
    return topFolders;
}

bool ExportPlan::isDropFolder(int folder) const
{
    while (folder != DropFolder && placement[size_t(folder)].name.isEmpty())
        folder = placement[size_t(folder)].parent;
    return folder == DropFolder;
}

int ExportPlan::openFolder(int folder, QString &failure) const
{
    if (!placedFolders[size_t(folder)].failure.isEmpty()) {
        failure = placedFolders[size_t(folder)].failure;
        return -1;
    }
    std::vector<const QByteArray *> outward; // the names from the folder up to the drop folder
    for (int at = folder; at != DropFolder; at = placement[size_t(at)].parent) {
        if (!placement[size_t(at)].name.isEmpty())
            outward.push_back(&placement[size_t(at)].name);
    }
    const int dropHandle = placedFolders[DropFolder].handle;
    if (outward.empty()) {
        const int handle = ::fcntl(dropHandle, F_DUPFD_CLOEXEC, 0);
        if (handle < 0)
            failure = reasonOf(errno);
        return handle;
    }

    // The whole path at once where the kernel resolves it beneath the drop folder and through
    // no link (Linux 5.6 on): a folder as deep as a path goes costs one call, not one a level.
    QByteArray path;
    for (auto name = outward.rbegin(); name != outward.rend(); ++name)
        path += **name + '/';
    path.chop(1);
    struct open_how how = {};
    how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH;
    const int handle = int(::syscall(SYS_openat2, dropHandle, path.constData(), &how, sizeof how));
    if (handle >= 0)
        return handle;
    if (errno != ENOSYS && errno != EPERM && errno != EINVAL && errno != E2BIG) {
        failure = errno == ELOOP ? tr("is a symbolic link") : reasonOf(errno);
        return -1;
    }

    // Without it (an older kernel, a sandbox that refuses the call), name by name.
    int inner = ::fcntl(dropHandle, F_DUPFD_CLOEXEC, 0);
    if (inner < 0) {
        failure = reasonOf(errno);
        return -1;
    }
    for (auto name = outward.rbegin(); name != outward.rend(); ++name) {
        const int next = openInside(inner, **name, failure);
        ::close(inner);
        if (next < 0)
            return -1;
        inner = next;
    }
    return inner;
}

void ExportPlan::enterFolder(const QString &name, qint64 sequence)
{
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
    const FileSystemNaming naming = placement[size_t(parent)].naming; // a copy: makeFolder grows placement
    const QByteArray component = naming.fitted(naming.component(pathComponent(name)), QString());
    QString failure;
    currentFolder = makeFolder(parent, component, failure);
    if (!failure.isEmpty())
        planFailures.push_back({sequence, name, failure});
    else if (isDropFolder(parent) && !component.isEmpty()
             && fileNames.claimFolder(placedFolders[size_t(parent)].handle,
                                      placement[size_t(parent)].identity, parent, component)) {
        topFolders.push_back({component, sequence});
    }
    followsFolderEntry = true;
}

void ExportPlan::leaveFolder()
{
    closeFolder(currentFolder);
    if (enclosingFolders.empty()) {
        currentFolder = DropFolder;
    } else {
        currentFolder = enclosingFolders.back();
        enclosingFolders.pop_back();
    }
    // Entries go into it again: opened again, or failed with the reason it cannot be.
    Folder &folder = placedFolders[size_t(currentFolder)];
    if (folder.handle < 0 && folder.failure.isEmpty()) {
        QString failure;
        folder.handle = openFolder(currentFolder, failure);
        folder.failure = failure;
    }
    followsFolderEntry = true;
}

void ExportPlan::closeFolder(int folder)
{
    // The drop folder's handle belongs to the caller.
    int &handle = placedFolders[size_t(folder)].handle;
    if (folder != DropFolder && handle >= 0) {
        ::close(handle);
        handle = -1;
    }
}

void ExportPlan::addDesign(const DragPayload::Entry &design, qint64 sequence)
{
    followsFolderEntry = false;
    const Folder &folder = placedFolders[size_t(currentFolder)];
    if (folder.handle < 0) {
        planFailures.push_back({sequence, design.name, folder.failure});
        return;
    }
    int error = 0;
    const PlacedFolder &place = placement[size_t(currentFolder)];
    const QByteArray name = fileNames.claim(folder.handle, place.identity, currentFolder,
                                            place.naming.component(pathComponent(design.name)),
                                            place.naming, error);
    if (name.isEmpty()) {
        planFailures.push_back({sequence, design.name, reasonOf(error)});
        return;
    }
    if (placement[size_t(currentFolder)].pathLength + 1 + name.size() >= PATH_MAX) {
        planFailures.push_back({sequence, design.name, reasonOf(ENAMETOOLONG)});
        return;
    }
    plannedFiles.push_back({currentFolder, name, design.name, design.offset, design.recordCount,
                            sequence});
}

// Makes the folder name inside parent, or takes the one that is there, and opens it without
// following a link. Returns the new folder's index; failure says why it cannot be used, and the
// folders and designs meant for it fail for the same reason.
int ExportPlan::makeFolder(int parent, const QByteArray &name, QString &failure)
{
    const Folder &parentFolder = placedFolders[size_t(parent)];
    const qsizetype pathLength = placement[size_t(parent)].pathLength + (name.isEmpty() ? 0 : 1 + name.size());
    int handle = -1;
    if (parentFolder.handle < 0) {
        failure = parentFolder.failure;
    } else if (name.isEmpty()) {
        // A folder without a name is the folder it would be made in, as its path says.
        handle = ::fcntl(parentFolder.handle, F_DUPFD_CLOEXEC, 0);
        if (handle < 0)
            failure = reasonOf(errno);
    } else if (pathLength >= PATH_MAX) {
        // Past what a path may hold: nothing deeper could be opened by its path anyway.
        failure = reasonOf(ENAMETOOLONG);
    } else if (::mkdirat(parentFolder.handle, name.constData(), 0777) != 0 && errno != EEXIST) {
        failure = reasonOf(errno);
    } else {
        handle = openInside(parentFolder.handle, name, failure);
    }
    placedFolders.push_back({handle, failure});
    const QByteArray identity = handle >= 0 ? identityOf(handle) : QByteArray();
    placement.push_back({parent, name, pathLength, identity,
                         handle >= 0 ? namingOf(handle, identity) : FileSystemNaming()});
    if (handle >= 0)
        leftovers.removeIn(handle, identity);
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

int ExportPlan::openInside(int dir, const QByteArray &name, QString &failure)
{
    const int handle = ::openat(dir, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0) {
        const int error = errno;
        struct stat status;
        const bool isLink = ::fstatat(dir, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISLNK(status.st_mode);
        failure = isLink ? tr("is a symbolic link") : reasonOf(error);
    }
    return handle;
}

QString ExportPlan::pathComponent(QString name)
{
    name = QFile::decodeName(QFile::encodeName(name));
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QString(name.size(), QLatin1Char('_'));
    for (QChar &c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() == 0)
            c = QLatin1Char('_');
    }
    return name;
}
