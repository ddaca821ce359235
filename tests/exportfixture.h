#ifndef EXPORTFIXTURE_H
#define EXPORTFIXTURE_H

// What the export job's tests share: a store of designs with contents of their own, payloads
// over it, and trees of folders and files written as lines to compare.

#include "dragpayload.h"
#include "foldertree.h"
#include "storewriter.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <vector>

namespace exportfixture {

// total records that cycle through distinct different ones, all of them set by seed: designs
// of different seeds have different files.
inline QList<ComponentRecord> cyclingRecords(int seed, int distinct, int total)
{
    QList<ComponentRecord> records;
    records.reserve(total);
    for (int i = 0; i < total; ++i) {
        const int r = i % distinct;
        records.append({r % 2, seed & 0x7fff, r, seed >> 15, 7, 0, r % 2 ? seed : 0});
    }
    return records;
}

// count records, kinds and values all set by seed, every third record of kind 1: designs of
// different seeds or counts have different files.
inline QList<ComponentRecord> seededRecords(int seed, int count)
{
    QList<ComponentRecord> records;
    for (int i = 0; i < count; ++i)
        records.append({i % 3 == 0 ? 1 : 0, seed, i, seed * 7, i % 4, 99, seed + i});
    return records;
}

struct StoredDesign
{
    qint64 offset = 0;
    qint32 recordCount = 0;
};

// The .mlt bytes of records that cyclingRecords made, written out by hand: one entry for each
// of the distinct first records.
inline QByteArray mltOf(const QList<ComponentRecord> &records, int distinct)
{
    QByteArray mlt;
    QDataStream out(&mlt, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << qint32(0);
    for (const ComponentRecord &r : records.mid(0, distinct)) {
        out << qint16(r.valueA) << qint16(r.valueB) << qint16(r.valueC) << qint16(r.valueD)
            << qint16(1) << qint16(r.kind == 1 ? r.extraValue : 0);
    }
    return mlt;
}

inline QString sha1(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size() && file.flush();
}

inline QByteArray payloadBytes(const DragPayload &payload)
{
    const std::unique_ptr<QMimeData> data(payload.toMimeData());
    return data->data(DragPayload::mimeType);
}

// The entry names directly in folder, "." and ".." left out, hidden ones included.
inline QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                  | QDir::NoDotAndDotDot);
}

// Everything below root as FolderTree lines with the files' SHA-1 and links shown as links: the
// export's tests check that none is written through.
inline QStringList linkAwareTreeOf(const QString &root)
{
    return FolderTree::linesOf(root, FolderTree::Files::WithDigest, FolderTree::Links::Shown);
}

// The lines of tree that are neither a folder nor a .mlt file: part files (".velk-….part"), say.
inline QStringList strayEntries(const QStringList &tree)
{
    QStringList stray;
    for (const QString &line : tree) {
        const QString path = line.section(QStringLiteral(" = "), 0, 0);
        if (!line.endsWith(QLatin1Char('/')) && !path.endsWith(QStringLiteral(".mlt")))
            stray.append(line);
    }
    return stray;
}

inline int fileCount(const QStringList &tree)
{
    return int(std::count_if(tree.begin(), tree.end(), [](const QString &line) {
        return line.contains(QStringLiteral(" = "));
    }));
}

} // namespace exportfixture

#endif
