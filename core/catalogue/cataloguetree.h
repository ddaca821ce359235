#ifndef CATALOGUETREE_H
#define CATALOGUETREE_H

#include <QString>
#include <QtGlobal>

#include <vector>

// The design catalogue without widgets, as the window's catalogue shows it: built by the same
// CatalogueBuilder, in its order. The command-line exporter lists and exports from it.
class CatalogueTree
{
public:
    // A group, subgroup or design. The accessors are named as the window's catalogue items have
    // them, so that DragPayload::writeItem encodes either tree alike.
    class Node
    {
    public:
        QString text(int) const { return name; }
        qint64 getOffset() const { return offset; }
        qint32 getRecordCount() const { return recordCount; }
        int childCount() const { return int(children.size()); }
        const Node *child(int i) const { return &children[size_t(i)]; }

        QString name;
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
    QString readProblem;
};

#endif
