#ifndef STOREDROP_H
#define STOREDROP_H

#include <QObject>
#include <QString>

class QAbstractItemView;
class QDropEvent;
class QWidget;

// Drops of a design store on a view: a store's folder, or either of its files, dragged from a
// file manager (one local file) is let in where its index is there, and its folder announced
// on the drop. Every other drag, such as one of the view's own items, is refused, as by a view
// that takes no drops. Lives as the view's child.
class StoreDrop : public QObject
{
    Q_OBJECT

public:
    explicit StoreDrop(QAbstractItemView *view);

signals:
    void storeDropped(const QString &folder);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The store folder the drop carries; empty when it carries none.
    QString storeOf(const QDropEvent *event) const;

    QAbstractItemView *const view;
    // Kept, as its events go on while the view is destroyed, when the view can no longer be
    // asked for it.
    QWidget *const viewport;
};

#endif
