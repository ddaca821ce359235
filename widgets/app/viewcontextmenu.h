#ifndef VIEWCONTEXTMENU_H
#define VIEWCONTEXTMENU_H

#include <QList>
#include <QObject>

class QAbstractItemView;
class QAction;
class QPoint;

// A view's context menu of the actions it is given, opened by a right click (at the pointer),
// by the Menu key and by Shift+F10 (under the current row, or at the view's top left when there
// is none). The menu is made when asked for and goes when it closes; it does not block, so
// the view's events keep going while it is open. Every action's shortcut shows in the menu.
// Lives as the view's child.
class ViewContextMenu : public QObject
{
    Q_OBJECT

public:
    ViewContextMenu(QAbstractItemView *view, const QList<QAction *> &actions);

    // Adds actions after those the menu has, from its next opening on.
    void addActions(const QList<QAction *> &more);

signals:
    // The menu is about to be made: its actions may be brought up to date.
    void aboutToShow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void popUpAt(const QPoint &viewportPosition);
    void popUpAtCurrentRow();

    QAbstractItemView *const view;
    QList<QAction *> actions;
};

#endif
