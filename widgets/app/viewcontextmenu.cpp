#include "viewcontextmenu.h"

#include <QAbstractItemView>
#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

ViewContextMenu::ViewContextMenu(QAbstractItemView *view, const QList<QAction *> &actions)
    : QObject(view)
    , view(view)
{
    addActions(actions);
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
}

// Every shortcut shows beside its action, whatever the desktop's habit for context menus: the
// window has no menu bar, so the menus are where its shortcuts are learnt.
void ViewContextMenu::addActions(const QList<QAction *> &more)
{
    for (QAction *action : more)
        action->setShortcutVisibleInContextMenu(true);
    actions.append(more);
}

// The keyboard asks for the menu in two ways that a platform may both send for one press of
// the Menu key: the key itself and a keyboard context menu event. Whichever comes first opens
// the menu, which then takes the keyboard, so the other one goes to the menu and not here.
bool ViewContextMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched == view) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool menuKey = key->key() == Qt::Key_Menu && key->modifiers() == Qt::NoModifier;
        const bool shiftF10 = key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier;
        if (menuKey || shiftF10) {
            popUpAtCurrentRow();
            return true;
        }
    }
    if (event->type() == QEvent::ContextMenu) {
        const auto *request = static_cast<QContextMenuEvent *>(event);
        if (request->reason() == QContextMenuEvent::Keyboard)
            popUpAtCurrentRow();
        else
            popUpAt(view->viewport()->mapFromGlobal(request->globalPos()));
        return true;
    }
    return false;
}

void ViewContextMenu::popUpAt(const QPoint &viewportPosition)
{
    emit aboutToShow();
    auto *menu = new QMenu(view);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addActions(actions);
    menu->popup(view->viewport()->mapToGlobal(viewportPosition));
}

void ViewContextMenu::popUpAtCurrentRow()
{
    const QRect row = view->visualRect(view->currentIndex());
    popUpAt(row.isValid() ? row.bottomLeft() : QPoint(0, 0));
}
