#include "rowanchor.h"

#include <QAbstractItemModel>
#include <QScrollBar>
#include <QTreeView>

RowAnchor::RowAnchor(QTreeView *view)
    : QObject(view)
    , view(view)
{
    // Connected after the view's own handlers: by the time afterChange runs, the view knows of
    // the change, and asking it for a row's place lays its rows out anew. Before a change the
    // view may have let go of its rows already, so the held row's place is the one it had
    // after the last change or scroll.
    const QAbstractItemModel *model = view->model();
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, &RowAnchor::beforeChange);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &RowAnchor::beforeChange);
    connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this, &RowAnchor::beforeChange);
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, &RowAnchor::beforeChange);
    connect(model, &QAbstractItemModel::rowsInserted, this, &RowAnchor::afterChange);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &RowAnchor::afterChange);
    connect(model, &QAbstractItemModel::rowsMoved, this, &RowAnchor::afterChange);
    connect(model, &QAbstractItemModel::layoutChanged, this, &RowAnchor::afterChange);
    // A scroll of the view's own, such as its scrolling at the edges during a drag, moves the
    // held row on purpose; one the view makes while it takes a change in does not.
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (!changing)
            heldTop = topOfHeld();
    });
}

void RowAnchor::hold(const QModelIndex &row)
{
    held = row;
    heldTop = topOfHeld();
}

void RowAnchor::beforeChange()
{
    changing = true;
}

// The scroll bar counts pixels, or rows of the held row's height when the view scrolls by
// rows; a move the scroll bar's range cannot take is taken as far as it goes.
void RowAnchor::afterChange()
{
    changing = false;
    const std::optional<int> top = topOfHeld();
    if (top && heldTop && *top != *heldTop) {
        const int moved = *top - *heldTop;
        const int steps = view->verticalScrollMode() == QAbstractItemView::ScrollPerPixel
            ? moved
            : moved / view->visualRect(held).height();
        QScrollBar *bar = view->verticalScrollBar();
        bar->setValue(bar->value() + steps);
    }
    heldTop = topOfHeld();
}

std::optional<int> RowAnchor::topOfHeld() const
{
    if (!held.isValid())
        return std::nullopt;
    const QRect rect = view->visualRect(held);
    if (rect.height() <= 0)
        return std::nullopt;
    return rect.top();
}
