#ifndef ROWANCHOR_H
#define ROWANCHOR_H

#include <QObject>
#include <QPersistentModelIndex>

#include <optional>

class QAbstractItemModel;
class QTreeView;

// Keeps one row of a tree view where it is on the screen while the view's model adds, removes
// or reorders rows: after each such change the view scrolls by as far as the held row moved.
// Other programs make and remove folders in a folder the tree shows (such as /tmp) at any
// moment; the rows they bring or take above a held row would otherwise slide the rows below
// them from under a pointer that rests, and a drop would land in a folder the hand never aimed
// at.
//
// hold(row) holds row from then on, at the place it has then; a scroll of the view's own moves
// that place with it. hold({}) lets go. A row that leaves the model, or that the
// view does not show, is not held. The anchor follows the model the view has when the anchor
// is made.
class RowAnchor : public QObject
{
public:
    explicit RowAnchor(QTreeView *view);

    void hold(const QModelIndex &row);

private:
    void beforeChange();
    void afterChange();
    // The held row's top in the view's viewport; none when no row is held or it is not shown.
    std::optional<int> topOfHeld() const;

    QTreeView *view;
    QPersistentModelIndex held;
    std::optional<int> heldTop; // where the held row is to stay
    bool changing = false;      // the model is changing its rows
};

#endif
