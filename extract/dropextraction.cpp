#include "dropextraction.h"

#include "dirmodel.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

DropExtraction::DropExtraction(const QString &designsPath, const QString &dropFolder)
    : designFile(designsPath)
    , dropFolder(QDir::cleanPath(dropFolder))
    , currentFolder(this->dropFolder)
{
    designFile.open(QIODevice::ReadOnly); // a design that needs data it cannot read fails alone
    designData.setDevice(&designFile);
    designData.setByteOrder(QDataStream::LittleEndian);
}

void DropExtraction::run(DragPayload &payload)
{
    DragPayload::Entry entry;
    while (payload.readEntry(entry)) {
        switch (entry.flag) {
        case DragPayload::FolderEntry:
            enterFolder(entry.name);
            break;
        case DragPayload::DesignEntry:
            exportDesign(entry);
            break;
        case DragPayload::EndOfFolderEntry:
            leaveFolder();
            break;
        default: // unknown entries carry nothing but their flag
            break;
        }
    }
    if (payload.isDamaged())
        failed.append(QStringLiteral("(damaged drag data)"));
}

QStringList DropExtraction::failures() const
{
    return failed;
}

void DropExtraction::enterFolder(const QString &name)
{
    if (!folderRun) {
        currentFolder = dropFolder;
        enclosingFolders.clear();
    }
    enclosingFolders.append(currentFolder);
    currentFolder = childPath(currentFolder, pathComponent(name));
    // An existing folder is used as it is. When the folder cannot be made, the designs meant
    // for it fail on their own.
    QDir().mkdir(currentFolder);
    if (!QFileInfo(currentFolder).isDir())
        failed.append(name);
    folderRun = true;
}

void DropExtraction::leaveFolder()
{
    currentFolder = enclosingFolders.isEmpty() ? dropFolder : enclosingFolders.takeLast();
    folderRun = true;
}

void DropExtraction::exportDesign(const DragPayload::Entry &design)
{
    folderRun = false;
    const QString path = claimFilePath(pathComponent(design.name));
    QByteArray mlt;
    // A design that cannot be read whole gets no file: an earlier file of its name stays.
    if (!readDesign(design, mlt) || !replaceFile(currentFolder, path, mlt))
        failed.append(design.name);
}

bool DropExtraction::readDesign(const DragPayload::Entry &design, QByteArray &mlt)
{
    if (design.recordCount <= 0) {
        mlt = DirModel::convertDesign(designData, design.recordCount);
        return true;
    }
    // Designs often follow each other in the data file: no seek when the file is there already.
    if (!designFile.isOpen()
        || (designFile.pos() != design.offset && !designFile.seek(design.offset))) {
        return false;
    }
    designData.resetStatus();
    mlt = DirModel::convertDesign(designData, design.recordCount);
    return designData.status() == QDataStream::Ok;
}

// A design's file is its name with ".mlt". Within one drop a name is never used twice in a
// folder: a later design of the same name gets " (2)", " (3)" and so on, so none is lost.
QString DropExtraction::claimFilePath(const QString &name)
{
    QString path = childPath(currentFolder, name + QStringLiteral(".mlt"));
    for (int copy = 2; claimedPaths.contains(path); ++copy) {
        path = childPath(currentFolder,
                         name + QStringLiteral(" (%1).mlt").arg(copy));
    }
    claimedPaths.insert(path);
    return path;
}

// A name becomes one path component inside its folder: separators and the zero character
// turn into "_", and "." and ".." into "_" and "__". A payload from another program may hold
// text that is no valid UTF-16; the name is taken as the file system will store it (an
// unpaired surrogate as U+FFFD), so that names are compared as the files they become.
QString DropExtraction::pathComponent(QString name)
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

QString DropExtraction::childPath(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// Writes bytes into folder, beside path, and moves them into place only once they are all written, so path
// holds either its earlier content or the complete new one. The part file is made fresh, with
// the permissions of an ordinary new file, and removed on any failure. Its name is short and
// does not grow with the design's, so a file name that just fits the file system's limit still
// gets a part file.
bool DropExtraction::replaceFile(const QString &folder, const QString &path,
                                 const QByteArray &bytes)
{
    QFile part;
    for (int attempt = 0;; ++attempt) {
        part.setFileName(childPath(folder, QStringLiteral(".mlt-part%1").arg(attempt)));
        if (part.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        if (!part.exists() || attempt == 99)
            return false;
    }
    const bool written = part.write(bytes) == bytes.size() && part.flush();
    part.close();
    // rename() replaces an existing file in one step, which QFile::rename does not do. It gets
    // the names encoded as QFile encodes them, so it finds the part file that QFile made.
    if (written && part.error() == QFileDevice::NoError
        && std::rename(QFile::encodeName(part.fileName()).constData(),
                       QFile::encodeName(path).constData()) == 0) {
        return true;
    }
    part.remove();
    return false;
}
