#ifndef FOLDERTREE_H
#define FOLDERTREE_H

#include <QByteArray>
#include <QString>
#include <QStringList>

// A folder tree as sorted text lines, hidden entries included, paths relative to the root:
// "path/" for a folder, "path = hex bytes" for a file (or "path (unreadable)"), "path = SHA-1
// of its bytes" where a digest is enough, or the file's path alone when its bytes do not
// matter. Symbolic links are read through, or shown as "path -> target" without following
// them, for the tests that check that none is written through. Comparing two such lists
// compares the trees.
class FolderTree
{
public:
    enum class Files { WithBytes, WithDigest, PathsOnly };
    enum class Links { ReadThrough, Shown };

    static QStringList linesOf(const QString &root, Files files = Files::WithBytes,
                               Links links = Links::ReadThrough);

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
