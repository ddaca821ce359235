/*
 * Works out what an export would do by comparing its planned files with those in the destination.
 * survey() lets an ExportPlan name everything without making it, then merges the planned folders
 * and files by payload sequence into one list. A file counts as new until its name is found in its
 * folder and its bytes can be produced for comparison. The other methods only filter that list, so
 * they give nothing before a survey or after one that could not open the destination.
 */
#include "exportpreview.h"

#include "dragpayload.h"
#include "existingfile.h"
#include "exportplan.h"
#include "filedescriptor.h"
#include "mltconversion.h"
#include "storefile.h"
#include "storelayout.h"
#include "systemerror.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <limits>
#include <utility>

#include <fcntl.h>

namespace {

// The empty path is the drop folder itself and must give no names: splitting an empty string would
// give a list holding one empty name.
QStringList namesOf(const QByteArray &path)
{
    return path.isEmpty() ? QStringList() : QFile::decodeName(path).split(QLatin1Char('/'));
}

// The bytes the export would write for the file, or false where it would fail the design.
bool bytesOf(const ExportPlan::File &file, int dataFile, QByteArray &mlt)
{
    // A design without records is a header of zero bytes alone, so it can be compared even without
    // a data file.
    if (file.recordCount <= 0) {
        mlt = QByteArray(StoreLayout::MltHeaderSize, '\0');
        return true;
    }
    // Anything but a complete conversion counts as failure, so partly converted bytes are never
    // compared.
    return dataFile >= 0 && file.offset >= 0
        && MltConversion::convertAt(dataFile, file.offset, file.recordCount, mlt)
        == MltConversion::Result::Complete;
}

} // namespace

ExportPreview::ExportPreview(const ExportRequest &request, Scope scope)
    : request(request)
    , scope(scope)
{
}

bool ExportPreview::survey()
{
    found.clear();
    problem.clear();
    const QByteArray destination = QFile::encodeName(request.destination());
    // The plan borrows this handle; declared before the plan, it is closed only after the plan is
    // destroyed.
    const FileDescriptor dropFolder(
        ::open(destination.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dropFolder) {
        problem = SystemError::text(errno);
        return false;
    }
    const StoreFile data = StoreFile::open(request.designsPath());
    DragPayload payload(request.payload());
    ExportPlan plan(dropFolder.get(), destination.size(), request.existingFiles(),
                    scope == Scope::Everything ? ExportPlan::Making::Nothing
                                               : ExportPlan::Making::NothingPlanningMissing);
    const std::atomic<bool> notCancelled{false};
    plan.make(payload, notCancelled);

    const std::vector<ExportPlan::EnteredFolder> &folders = plan.enteredFolders();
    auto nextFolder = folders.begin();
    // Lists the folders that come before sequence. nextFolder only moves forward, so each is
    // listed once: with folders at 0 and 5 and files at 1, 2 and 6, the calls add folder 0,
    // nothing, then folder 5.
    const auto addFoldersBefore = [&](qint64 sequence) {
        for (; nextFolder != folders.end() && nextFolder->sequence < sequence; ++nextFolder) {
            found.append({namesOf(plan.pathOf(nextFolder->folder)),
                          true,
                          plan.isMissing(nextFolder->folder) ? State::New : State::Identical,
                          {}});
        }
    };
    found.reserve(qsizetype(plan.files().size()) + qsizetype(folders.size()));
    // Consecutive files of one folder share its handle. The number is recorded even when opening
    // fails, so the folder is not tried again for each of them, and they stay New.
    int openedFolder = -1;
    FileDescriptor folder; // the folder of the file surveyed last
    int namedFolder = -1;
    QStringList folderPath; // of namedFolder
    QByteArray mlt;
    for (const ExportPlan::File &file : plan.files()) {
        addFoldersBefore(file.sequence);
        // Tracked apart from openedFolder because files in missing folders need a path too, though
        // those folders are never opened.
        if (file.folder != namedFolder) {
            folderPath = namesOf(plan.pathOf(file.folder));
            namedFolder = file.folder;
        }
        Entry entry{folderPath, false, State::New, {}};
        entry.path.append(QFile::decodeName(file.name));
        if (!plan.isMissing(file.folder)) {
            if (file.folder != openedFolder) {
                QString failure;
                folder.reset(plan.openFolder(file.folder, failure));
                openedFolder = file.folder;
            }
            // The conversion comes last because it reads the design's data, which is needed only
            // where the name is taken.
            if (folder && ExistingFile::isThere(folder.get(), file.name)
                && bytesOf(file, data.descriptor(), mlt)) {
                entry.state = ExistingFile::holds(folder.get(), file.name, mlt) ? State::Identical
                                                                                : State::Differs;
            }
        }
        // The plan gives a kept name wherever the name is taken, whatever the bytes; it applies
        // only once they are known to differ.
        if (entry.state == State::Differs && !file.keptName.isEmpty())
            entry.keptPath = folderPath + QStringList{QFile::decodeName(file.keptName)};
        found.append(std::move(entry));
    }
    // Adds the folders that come after the last file, such as empty ones at the payload's end.
    addFoldersBefore(std::numeric_limits<qint64>::max());
    return true;
}

QString ExportPreview::failure() const
{
    return problem;
}

const QList<ExportPreview::Entry> &ExportPreview::entries() const
{
    return found;
}

QList<QStringList> ExportPreview::differing() const
{
    QList<QStringList> paths;
    for (const Entry &entry : found) {
        if (!entry.isFolder && entry.state == State::Differs)
            paths.append(entry.path);
    }
    return paths;
}

QList<ExportPreview::Entry> ExportPreview::made() const
{
    const ExistingFiles choice = request.existingFiles();
    QList<Entry> made;
    for (const Entry &entry : found) {
        // A differing file that reaches neither branch is left out, as its choice is neither
        // Replace nor Keep. With Keep, a differing "a" whose kept name is "a (2)" is listed as "a
        // (2)".
        if (entry.isFolder || entry.state != State::Differs || choice == ExistingFiles::Replace) {
            made.append(entry);
        } else if (choice == ExistingFiles::Keep) {
            made.append(entry);
            if (!entry.keptPath.isEmpty())
                made.last().path = entry.keptPath;
        }
    }
    return made;
}

QList<QStringList> ExportPreview::leftAsTheyAre() const
{
    const ExistingFiles choice = request.existingFiles();
    if (choice == ExistingFiles::Replace || choice == ExistingFiles::Keep)
        return {};
    return differing();
}
