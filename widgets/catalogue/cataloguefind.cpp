/*
 * Finds names in the catalogue tree and steps through the hits. Each item has a position, its
 * place in a walk of the whole tree: items maps a position to its item, matches holds the
 * positions found, and shown is an index into matches. Typing leads to search(), which fills
 * matches; next() and previous() pick an index and goTo() follows it through both lists to the
 * item. A change of the model empties items and marks matches stale, so a step has to go through
 * currentMatches() before it uses either.
 */
#include "cataloguefind.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include <algorithm>

namespace {

// The items in catalogue order: each group, then each of its subgroups followed by its designs.
template<typename Visit>
void walk(const QTreeWidget &view, Visit visit)
{
    // Exactly three levels are visited. A group with one subgroup of two designs takes positions 0
    // to 3, and the next group is 4.
    for (int g = 0; g < view.topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = view.topLevelItem(g);
        visit(group);
        for (int s = 0; s < group->childCount(); ++s) {
            QTreeWidgetItem *subgroup = group->child(s);
            visit(subgroup);
            for (int d = 0; d < subgroup->childCount(); ++d)
                visit(subgroup->child(d));
        }
    }
}

} // namespace

// names is declared before items, so items is not yet constructed when namesOf() takes a reference
// to it; the function it returns must not be called until the constructor's body is reached.
CatalogueFind::CatalogueFind(QTreeWidget &view)
    : QObject(&view)
    , view(view)
    , names(namesOf(view, items))
{
    auto *find = new QAction(tr("Find"), this);
    find->setShortcuts({QKeySequence::Find, QKeySequence(Qt::Key_Slash)});
    find->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QAction::triggered, this, &CatalogueFind::open);
    view.addAction(find);

    // items holds plain pointers into the tree, and positions depend on order and text, so
    // removal, insertion, sorting and renaming each make them unusable.
    const QAbstractItemModel *model = view.model();
    connect(model, &QAbstractItemModel::modelReset, this, &CatalogueFind::forgetNames);
    connect(model, &QAbstractItemModel::rowsInserted, this, &CatalogueFind::forgetNames);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &CatalogueFind::forgetNames);
    connect(model, &QAbstractItemModel::dataChanged, this, &CatalogueFind::forgetNames);
    connect(model, &QAbstractItemModel::layoutChanged, this, &CatalogueFind::forgetNames);
    view.installEventFilter(this);
}

CatalogueFind::~CatalogueFind() = default;

NameSearch::Names CatalogueFind::namesOf(const QTreeWidget &view,
                                         std::vector<QTreeWidgetItem *> &items)
{
    // Each add() goes with one push_back(), which keeps an item's index equal to its name's
    // position. Clearing first lets the function run again after a change.
    return [&view, &items](const std::function<void(QStringView)> &add) {
        items.clear();
        walk(view, [&](QTreeWidgetItem *item) {
            items.push_back(item);
            add(item->text(0));
        });
        items.shrink_to_fit();
    };
}

void CatalogueFind::open()
{
    // Opening again while the field is there reuses it and selects its text, so that typing
    // replaces the old search.
    if (!field) {
        field = new QFrame(&view);
        field->setObjectName(QStringLiteral("catalogueFind"));
        field->setFrameShape(QFrame::StyledPanel);
        field->setAutoFillBackground(true);
        auto *layout = new QHBoxLayout(field);
        layout->setContentsMargins(4, 4, 4, 4);
        text = new QLineEdit(field);
        text->setPlaceholderText(tr("Find"));
        text->setClearButtonEnabled(true);
        count = new QLabel(field);
        layout->addWidget(text);
        layout->addWidget(count);
        text->installEventFilter(this);
        connect(text, &QLineEdit::textChanged, this, &CatalogueFind::search);
        // Placed before it is shown, so that it does not appear elsewhere first. A child added to
        // a visible parent stays hidden until show().
        place();
        field->show();
    }
    field->raise();
    text->setFocus(Qt::ShortcutFocusReason);
    text->selectAll();
}

// Taken out of the view at once, so that nothing of it is left in the window while it is
// closed; deleted later, as it may be the one handling the key that closes it.
void CatalogueFind::close()
{
    if (!field)
        return;
    // The focus moves first; hiding a focused field would let Qt pass it to some other widget.
    view.setFocus(Qt::OtherFocusReason);
    field->hide();
    field->setParent(nullptr);
    field->deleteLater();
    // The null pointers mark the field as closed for place(), showCount() and the event filter,
    // although the widgets live on until deleteLater() takes effect.
    field = nullptr;
    text = nullptr;
    count = nullptr;
    matches.clear();
    shown = -1;
}

void CatalogueFind::place()
{
    if (!field)
        return;
    // Half the view, at least 240, but leaving 4 free on either side. A view 800 wide gives 400 at
    // x 396; one 200 wide gives 192 at x 4.
    const int width = std::min(view.width() - 8, std::max(240, view.width() / 2));
    field->resize(width, field->sizeHint().height());
    field->move(view.width() - width - 4, 4);
}

void CatalogueFind::search()
{
    matches = names.matches(text->text());
    matchesStale = false;
    // The old index belonged to the previous list. Typing moves nothing in the tree; only a step
    // does.
    shown = -1;
    showCount();
}

const QList<qsizetype> &CatalogueFind::currentMatches()
{
    // While the field is closed there is no text to look for, so the stale mark stays for later.
    if (matchesStale && text) {
        matches = names.matches(text->text());
        matchesStale = false;
        shown = -1;
    }
    return matches;
}

qsizetype CatalogueFind::currentPosition() const
{
    const QTreeWidgetItem *current = view.currentItem();
    if (!current)
        return -1;
    // Saves the walk through all items when the current item is still the match gone to last.
    // shown indexes matches, whose entry in turn indexes items.
    if (shown >= 0 && items[size_t(matches[shown])] == current)
        return matches[shown];
    const auto at = std::find(items.cbegin(), items.cend(), current);
    return at == items.cend() ? -1 : at - items.cbegin();
}

void CatalogueFind::next()
{
    // Must come before currentPosition(), which reads shown and items: a renewed search resets the
    // one and may refill the other. Stepping starts from the current item, not from shown, so with
    // matches at 2, 5 and 9 and the user having clicked on 6, the next is 9, shown as "3 of 3".
    const QList<qsizetype> &found = currentMatches();
    goTo(NameSearch::nextAfter(found, currentPosition()));
}

void CatalogueFind::previous()
{
    const QList<qsizetype> &found = currentMatches();
    goTo(NameSearch::previousBefore(found, currentPosition()));
}

void CatalogueFind::goTo(qsizetype match)
{
    // The count is updated even for -1, so that a step without matches still shows the result of a
    // renewed search.
    shown = match;
    showCount();
    if (match < 0)
        return;
    QTreeWidgetItem *item = items[size_t(matches[match])];
    for (QTreeWidgetItem *above = item->parent(); above; above = above->parent())
        above->setExpanded(true);
    view.setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view.scrollToItem(item);
}

// Matches next to each other under one parent are selected as one range, so that selecting a
// great many stays one call.
void CatalogueFind::selectAllMatches()
{
    const QList<qsizetype> &found = currentMatches();
    if (found.isEmpty())
        return;
    QItemSelection selection;
    QModelIndex first;
    QModelIndex last;
    for (const qsizetype position : found) {
        QTreeWidgetItem *item = items[size_t(position)];
        const QModelIndex index = view.indexFromItem(item);
        // Rows 3, 4, 5 and 8 of one subgroup become the ranges 3 to 5 and 8. A matching design
        // between two matching subgroups also ends a range, because the parent changes.
        if (last.isValid() && index.parent() == last.parent() && index.row() == last.row() + 1) {
            last = index;
            continue;
        }
        if (first.isValid())
            selection.select(first, last);
        first = last = index;
    }
    // The loop adds a range only when the next one begins, so the last is still open here.
    selection.select(first, last);
    // goTo() selects its one item and clears the rest, so it has to run before the full selection
    // is made.
    goTo(0);
    view.selectionModel()->select(selection,
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Back to none, so that the label gives the number of matches instead of "1 of" them.
    shown = -1;
    showCount();
}

void CatalogueFind::forgetNames()
{
    // Only drops and marks, without searching, so that a run of model signals stays cheap. The
    // label keeps its old count until the next step or edit.
    names.drop();
    items.clear();
    items.shrink_to_fit();
    matchesStale = true;
    shown = -1;
}

void CatalogueFind::showCount()
{
    if (!count)
        return;
    // An empty field is tested first, so that it never reads "no match". shown counts from 0:
    // index 2 of 41 matches reads "3 of 41".
    if (text->text().isEmpty())
        count->clear();
    else if (matches.isEmpty())
        count->setText(tr("no match"));
    else if (shown >= 0)
        count->setText(tr("%L1 of %L2").arg(shown + 1).arg(matches.size()));
    else
        count->setText(tr("%Ln match(es)", nullptr, int(matches.size())));
}

// The field's keys are taken before any shortcut of the view's can claim them.
bool CatalogueFind::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &view) {
        if (event->type() == QEvent::Resize)
            place();
        return false;
    }
    if (watched != text
        || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (!enter && key->key() != Qt::Key_F3 && key->key() != Qt::Key_Escape)
        return false;
    // Accepting the override makes Qt deliver the same key again as a KeyPress. Acting only on
    // that one keeps a key from stepping twice.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    // The keypad's Enter carries a modifier of its own, which would make the exact comparisons
    // below fail. Shift goes back with Enter as well as F3; combinations not named here go to the
    // next match.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_Escape)
        close();
    else if (enter && modifiers == Qt::AltModifier)
        selectAllMatches();
    else if (modifiers == Qt::ShiftModifier)
        previous();
    else
        next();
    return true;
}
