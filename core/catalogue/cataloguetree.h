#ifndef CATALOGUETREE_H
#define CATALOGUETREE_H

#include <QLatin1String>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

class FilingArena;

// The design catalogue without widgets, as the window's catalogue shows it: built by the same
// CatalogueBuilder, in its order. The command-line exporter lists and exports from it. Names
// are kept as the index's Latin-1 bytes, all in one arena: a catalogue has a name for every
// design, and a string made for each would cost more than the rest of the reading.
class CatalogueTree
{
public:
    CatalogueTree();
    ~CatalogueTree();
    CatalogueTree(CatalogueTree &&) noexcept;
    CatalogueTree &operator=(CatalogueTree &&) noexcept;

    // A group, subgroup or design. The accessors are named as the window's catalogue items have
    // them, so that DragPayload::writeItem encodes either tree alike.
    class Node
    {
    public:
        QLatin1String text(int) const { return name; }
        qint64 getOffset() const { return offset; }
        qint32 getRecordCount() const { return recordCount; }
        int childCount() const { return int(children.size()); }
        const Node *child(int i) const { return &children[size_t(i)]; }

        QLatin1String name; // the index's bytes, which the tree holds
        qint64 offset = -1;
        qint32 recordCount = 0;
        std::vector<Node> children;
    };

    // Reads the index file at indexPath. False when it cannot be opened or is not a regular
    // file (StoreFile): problem() then says why.
    bool read(const QString &indexPath);
    QString problem() const;

    const std::vector<Node> &groups() const;

private:
    std::vector<Node> groupNodes;
    std::unique_ptr<FilingArena> names; // of every node
    QString readProblem;
};

#endif
