#ifndef FOLDERTREE_H
#define FOLDERTREE_H

#include <QByteArray>
#include <QString>
#include <QStringList>

// A folder tree as sorted text lines, hidden entries included, paths relative to the root:
// "path/" for a folder, "path = hex bytes" for a file (or "path (unreadable)"), or the file's
// path alone when its bytes do not matter. Comparing two such lists compares the trees.
class FolderTree
{
public:
    enum class Files { WithBytes, PathsOnly };

    static QStringList linesOf(const QString &root, Files files = Files::WithBytes);

    // The line of a folder, and of a file with those bytes.
    static QString folderLine(const QString &path);
    static QString fileLine(const QString &path, const QByteArray &bytes);
};

// Everything below root as FolderTree lines with the files' bytes.
inline QStringList treeOf(const QString &root)
{
    return FolderTree::linesOf(root);
}

#endif
