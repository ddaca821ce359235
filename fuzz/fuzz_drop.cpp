// A whole drop of an arbitrary payload with an arbitrary design data file, into a fresh
// folder. Input: a 16-bit little-endian payload length, that many payload bytes (fewer when
// the input ends), then the design data file.
//
// Layout of the work folder, all but drop/ fixed for the whole run:
//   outer/drop/       the drop folder, made afresh for every input and removed after it
//   outer/beside/     a folder and a file beside the drop folder
//   store/designs.bin the design data file
//   cwd/              the working directory, so that a relative path would land in it
// After every drop nothing but outer/drop/ may have changed, and drop/ may hold nothing but
// folders and complete .mlt files.

#include "dirmodel.h"
#include "dragpayload.h"
#include "fuzzsupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>

namespace {

QTemporaryDir *workFolder;
DirModel *model;
QString dropFolder;
QString designsPath;

constexpr QDir::Filters Everything = QDir::AllEntries | QDir::Hidden | QDir::System
    | QDir::NoDotAndDotDot;

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

// Every path under the work folder outside the drop folder, with its type, size and content.
QStringList outside()
{
    QStringList entries;
    QDirIterator it(workFolder->path(), Everything, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.startsWith(dropFolder + QLatin1Char('/')))
            continue;
        const QFileInfo info = it.fileInfo();
        QString line = path + (info.isSymLink() ? QStringLiteral(" link")
                               : info.isDir()   ? QStringLiteral(" dir")
                                                : QStringLiteral(" file %1").arg(info.size()));
        if (info.isFile() && !info.isSymLink()) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            line += QLatin1Char(' ')
                + QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex();
        }
        entries.append(line);
    }
    entries.sort();
    return entries;
}

// The drop folder holds folders and .mlt files only, every one of them complete; no
// temporary file is left behind.
void checkDropFolder()
{
    QDirIterator it(dropFolder, Everything, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        FUZZ_CHECK(!info.isSymLink(), "a drop makes no links");
        if (info.isDir())
            continue;
        FUZZ_CHECK(info.isFile() && path.endsWith(QLatin1String(".mlt")),
                   "a drop leaves folders and .mlt files only");
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::ReadOnly), "a .mlt file can be read");
        checkMlt(file.readAll());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    startApplication();
    workFolder = new QTemporaryDir;
    const QDir work(workFolder->path());
    dropFolder = work.filePath(QStringLiteral("outer/drop"));
    designsPath = work.filePath(QStringLiteral("store/designs.bin"));
    for (const char *folder : {"outer/beside", "store", "cwd"})
        work.mkpath(QString::fromLatin1(folder));
    writeFile(work.filePath(QStringLiteral("outer/beside/keep.mlt")), QByteArray(4, '\0'));
    QDir::setCurrent(work.filePath(QStringLiteral("cwd")));
    model = new DirModel(designsPath);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    const size_t payloadStart = std::min<size_t>(size, 2);
    const size_t payloadSize = size < 2
        ? 0
        : std::min<size_t>(qFromLittleEndian<quint16>(bytes), size - payloadStart);
    const size_t dataStart = payloadStart + payloadSize;
    QMimeData mimeData;
    mimeData.setData(DragPayload::mimeType,
                     QByteArray(bytes + payloadStart, qsizetype(payloadSize)));
    FUZZ_CHECK(writeFile(designsPath, QByteArray(bytes + dataStart, qsizetype(size - dataStart))),
               "the design data file is written");

    FUZZ_CHECK(QDir().mkdir(dropFolder), "the drop folder is made afresh");
    const QStringList before = outside();
    const QModelIndex target = model->index(dropFolder);
    FUZZ_CHECK(target.isValid(), "the model has the drop folder");
    const bool exported = model->dropMimeData(&mimeData, Qt::CopyAction, -1, -1, target);

    FUZZ_CHECK(exported == model->lastDropFailures().isEmpty(),
               "a drop fails exactly when it names a failure");
    FUZZ_CHECK(outside() == before, "nothing outside the drop folder changes");
    checkDropFolder();
    FUZZ_CHECK(QDir(dropFolder).removeRecursively(), "the drop folder is removed");
    return 0;
}
