/*
 * Walks a folder recursively and turns each entry into one text line, its form chosen by the
 * entry's type and the two options, then sorts the lines because the walk promises no order.
 */
#include "foldertree.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <unistd.h>

QStringList FolderTree::linesOf(const QString &root, Files files, Links links)
{
    QStringList lines;
    const QDir top(root);
    // Without FollowSymlinks the walk does not descend into linked folders, so a cycle of links
    // cannot trap it.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString path = top.relativeFilePath(it.filePath());
        // Tested before isDir(), which follows a link and would take one to a folder for a folder.
        if (links == Links::Shown && it.fileInfo().isSymLink()) {
            char target[4096];
            // readlink adds no terminating zero, so the returned length bounds the target; -1 on
            // failure becomes 0, an empty target.
            const ssize_t length = ::readlink(QFile::encodeName(it.filePath()).constData(), target,
                                              sizeof target);
            lines.append(path + QStringLiteral(" -> ")
                         + QFile::decodeName(QByteArray(target, int(qMax<ssize_t>(length, 0)))));
        } else if (it.fileInfo().isDir() && !it.fileInfo().isSymLink()) {
            // A link to a folder that is read through goes on to the file branches instead, where
            // it cannot be opened as a file.
            lines.append(folderLine(path));
        } else if (files == Files::PathsOnly) {
            lines.append(path);
        } else {
            QFile file(it.filePath());
            if (!file.open(QIODevice::ReadOnly))
                lines.append(path + QStringLiteral(" (unreadable)"));
            else if (files == Files::WithDigest)
                lines.append(path + QStringLiteral(" = ")
                             + QString::fromLatin1(
                                 QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1)
                                     .toHex()));
            else
                lines.append(fileLine(path, file.readAll()));
        }
    }
    lines.sort();
    return lines;
}

QString FolderTree::folderLine(const QString &path)
{
    return path + QLatin1Char('/');
}

QString FolderTree::fileLine(const QString &path, const QByteArray &bytes)
{
    return path + QStringLiteral(" = ") + QString::fromLatin1(bytes.toHex(' '));
}
