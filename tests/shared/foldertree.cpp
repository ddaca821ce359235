#include "foldertree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

QStringList FolderTree::linesOf(const QString &root, Files files)
{
    QStringList lines;
    const QDir top(root);
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString path = top.relativeFilePath(it.filePath());
        if (it.fileInfo().isDir() && !it.fileInfo().isSymLink()) {
            lines.append(folderLine(path));
        } else if (files == Files::PathsOnly) {
            lines.append(path);
        } else {
            QFile file(it.filePath());
            lines.append(file.open(QIODevice::ReadOnly) ? fileLine(path, file.readAll())
                                                        : path + QStringLiteral(" (unreadable)"));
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
