#include "exportmimedata.h"

#include "dragoutfolders.h"
#include "dragpayload.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace {

const QString UriListType = QStringLiteral("text/uri-list");

// The file name a payload name becomes, as a drop names it: separators and the zero character
// turn into "_", and "." and ".." into "_" and "__".
QString fileNameOf(QString name)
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

// The names of the designs a drop may have written into a file called fileName: "Name.mlt"
// is Name's, and "Name (2).mlt" (a later design of the same name) is Name's or "Name (2)"'s.
QStringList designsOfFile(const QString &fileName)
{
    if (!fileName.endsWith(QStringLiteral(".mlt")))
        return {};
    const QString stem = fileName.chopped(4);
    QStringList names{stem};
    const qsizetype open = stem.lastIndexOf(QStringLiteral(" ("));
    bool isNumber = false;
    if (open > 0 && stem.endsWith(QLatin1Char(')')))
        stem.mid(open + 2, stem.size() - open - 3).toInt(&isNumber);
    if (isNumber)
        names.append(stem.left(open));
    return names;
}

} // namespace

ExportMimeData::ExportMimeData(const QByteArray &payload, DragOutFolders &folders,
                               Exporter exporter)
    : payload(payload)
    , folders(folders)
    , exporter(std::move(exporter))
{
}

ExportMimeData::~ExportMimeData() = default;

QStringList ExportMimeData::formats() const
{
    return {DragPayload::mimeType, UriListType};
}

bool ExportMimeData::hasFormat(const QString &mimeType) const
{
    return mimeType == DragPayload::mimeType || mimeType == UriListType;
}

// QMimeData turns a list of URLs into the bytes of a URI list when bytes are asked for.
QVariant ExportMimeData::retrieveData(const QString &mimeType, QMetaType) const
{
    if (mimeType == DragPayload::mimeType)
        return payload;
    if (mimeType == UriListType) {
        const QList<QUrl> files = exportedFiles();
        return QVariantList(files.cbegin(), files.cend());
    }
    return {};
}

// The exporter asks this object for the payload while it runs; a request for the list that
// comes in meanwhile gets what is there so far rather than a second export.
QList<QUrl> ExportMimeData::exportedFiles() const
{
    if (exported)
        return listed;
    exported = true;
    const QString folder = folders.newFolder();
    if (folder.isEmpty()) {
        qWarning("ExportMimeData: no folder to export dragged designs into under %s",
                 qPrintable(folders.basePath()));
        return listed;
    }
    exporter(*this, folder);
    listed = listTopLevel(folder);
    return listed;
}

// The folder's entries in the order the payload first names them, then any other entry, by
// name. A folder entry names a folder of its name; a design entry names its file.
QList<QUrl> ExportMimeData::listTopLevel(const QString &folder) const
{
    QHash<QString, qsizetype> firstFolder, firstDesign;
    DragPayload reader(this);
    qsizetype position = 0;
    for (DragPayload::Entry entry; reader.readEntry(entry); ++position) {
        if (entry.flag != DragPayload::FolderEntry && entry.flag != DragPayload::DesignEntry)
            continue;
        QHash<QString, qsizetype> &first =
            entry.flag == DragPayload::FolderEntry ? firstFolder : firstDesign;
        const QString name = fileNameOf(entry.name);
        if (!first.contains(name))
            first.insert(name, position);
    }

    struct Listed
    {
        qsizetype rank;
        QFileInfo info;
    };
    QList<Listed> listed;
    const QDir dir(folder);
    for (const QFileInfo &info : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot
                                                       | QDir::Hidden | QDir::System,
                                                   QDir::Name)) {
        qsizetype rank = position;
        if (info.isDir()) {
            rank = firstFolder.value(info.fileName(), position);
        } else {
            for (const QString &design : designsOfFile(info.fileName()))
                rank = std::min(rank, firstDesign.value(design, position));
        }
        listed.append({rank, info});
    }
    // Files of one design name come in the order a drop numbers them: "Name.mlt", "Name
    // (2).mlt", ..., "Name (10).mlt".
    std::stable_sort(listed.begin(), listed.end(), [position](const Listed &a, const Listed &b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        return a.rank < position && a.info.fileName().size() < b.info.fileName().size();
    });
    QList<QUrl> list;
    for (const Listed &entry : std::as_const(listed))
        list.append(QUrl::fromLocalFile(entry.info.absoluteFilePath()));
    return list;
}
