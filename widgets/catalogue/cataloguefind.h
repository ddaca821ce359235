#ifndef CATALOGUEFIND_H
#define CATALOGUEFIND_H

#include "namesearch.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

// Find in the catalogue. Ctrl+F or / on the view opens a find field over its top right
// corner, a child of the view made when it opens and gone once Escape closes it. What is
// typed is looked for in every name of the catalogue, folded or not (NameSearch), and the
// field says how many names match ("41 matches", "3 of 41", "no match").
//
// In the field, Enter and F3 go to the next match after the current item, Shift+F3 to the
// previous one, wrapping around: its group and subgroup are unfolded, it alone is selected,
// made current and scrolled to. Alt+Enter selects every match, so that all of them can be
// dragged or exported at once, and makes the first current.
//
// Any change of the catalogue's items drops the search's names; the next step through the
// matches looks again.
class CatalogueFind : public QObject
{
    Q_OBJECT

public:
    explicit CatalogueFind(QTreeWidget &view);
    ~CatalogueFind() override;

    // The names of view's items in catalogue order, as a NameSearch asks for them; items is
    // made to hold the item of each position.
    static NameSearch::Names namesOf(const QTreeWidget &view,
                                     std::vector<QTreeWidgetItem *> &items);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void open();
    void close();
    void place();
    void search();
    void next();
    void previous();
    void selectAllMatches();
    void forgetNames();
    // The matches of the field's text, looked for again when the catalogue changed.
    const QList<qsizetype> &currentMatches();
    // The current item's catalogue position; -1 when there is none.
    qsizetype currentPosition() const;
    void goTo(qsizetype match);
    void showCount();

    QTreeWidget &view;
    NameSearch names;
    std::vector<QTreeWidgetItem *> items; // the catalogue's items in the order of names
    QList<qsizetype> matches;
    bool matchesStale = false;
    qsizetype shown = -1; // index into matches of the match gone to last; -1 for none yet
    QPointer<QFrame> field;
    QLineEdit *text = nullptr;
    QLabel *count = nullptr;
};

#endif
