#ifndef E2EFIXTURE_H
#define E2EFIXTURE_H

#include "storewriter.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class DirView;
class MainWindow;
class PointerScript;
class QFileSystemModel;
class QTreeWidget;
class QTreeWidgetItem;
class XTestInput;

// The store that the end-to-end tests' window shows: three groups of a few designs each, every
// design with records of its own, so that a file holding another design's bytes shows.
struct FixtureDesign
{
    const char *group;
    const char *subgroup;
    const char *name;
    int seed;
    int distinct;
};

extern const QList<FixtureDesign> fixtureDesigns;

// distinct different records, 28- and 24-byte ones by turns, then the first once more: a
// repeat that the file leaves out.
QList<ComponentRecord> fixtureRecords(int seed, int distinct);

// Every fixture design filed in a store writer.
StoreWriter fixtureStore();
// A store folder of this test process's own, so that runs side by side never share one.
QString storeFolderOfThisRun();

// The catalogue item at a path of names, such as "Gardens/Beds/Herb bed"; none when there is no
// such item.
QTreeWidgetItem *catalogueItem(const QTreeWidget *catalogue, const QString &path);
// A point on the item's name, on the screen.
QPoint catalogueSpot(const QTreeWidget *catalogue, const QString &path);
// Every item of the catalogue as its path of names, in the catalogue's order.
QStringList catalogueContents(const QTreeWidget *catalogue);

// Adds to script the steps of a hand that starts a drag of the catalogue item at path alone: a
// click on the window's margin (a press where the previous press was, moments before, would be
// a double click, which opens the item's name for editing), a press on the item, and, once the
// catalogue selects it, a move of a few times the start distance; then a wait until the drag
// has begun.
void scriptCatalogueDragStart(PointerScript &script, const MainWindow &window,
                              const QTreeWidget *catalogue, const QString &path);
// The catalogue's drag object lives from the start of the drag until just after its end.
bool isCatalogueDragRunning(const QTreeWidget *catalogue);

// The X server's pointer and keyboard for a test, in input; why there are none (the display is
// not X11, or the server lacks XTest), or empty.
QString startInput(std::unique_ptr<XTestInput> &input);
// Shows the tool's window, placed by the caller, and expands its catalogue once the window is
// exposed; false when it is not exposed. catalogue then holds the catalogue's contents.
bool showExpanded(MainWindow &window, QStringList &catalogue);

class FolderTreeDrops;
class VELKView;

// The tool's window on a store of the fixture designs (fixtureStore) in this run's own folder,
// 1200 by 700, shown with its catalogue expanded, and its folder tree as the goal of drags;
// the window and the store go with it.
class FixtureWindow
{
public:
    FixtureWindow();
    ~FixtureWindow();
    // Writes the store and shows the window; why it could not, or empty.
    QString show();

    std::unique_ptr<MainWindow> window;
    VELKView *velkView = nullptr;
    DirView *dirView = nullptr;
    std::unique_ptr<FolderTreeDrops> drops;

private:
    QString storeFolder;
};

// The window's folder tree as the goal of a test's drags. Each case drops into a drop area of
// its own: a fresh folder inside a folder of this process's own beside the test, so that rows
// other runs add or remove never lie between the drop areas. The tree shows a drop area once
// the model has read and sorted every folder from the root down to it (show), so that the
// rows stay where the test aims however many folders lie beside the area's ancestors. What the
// tree's viewport last heard of the drag, before the view handles it, tells the test where the
// tree saw the pointer.
class FolderTreeDrops : public QObject
{
public:
    enum class RowSpot { UpperEdge, Middle, LowerEdge };

    // Watches dirView's model and viewport; the view outlives this.
    explicit FolderTreeDrops(DirView *dirView);

    // A fresh drop area holding the empty folders named in folders (each may be a path, such
    // as "target/Galley"), shown in the tree with the row of centre, a path inside the area,
    // in the middle of the view. A failed check ends the calling test function.
    void newArea(const QStringList &folders, const QString &centre);
    // The drop area of the case, removed with what was dropped into it.
    void removeArea();
    // The drop area's path, or a path inside it.
    QString area(const QString &inside = QString()) const;

    // A point in the folder's row, on the screen: a pixel inside its upper or lower edge, or
    // its middle.
    QPoint spot(const QString &path, RowSpot where = RowSpot::Middle) const;
    // The tree has seen the drag since forgetMoves(), and last over the row of path.
    bool sawDragOver(const QString &path) const;

    void forgetMoves();
    int moves = 0;
    QPoint lastMove;
    Qt::DropAction lastProposedAction = Qt::IgnoreAction;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void show(const QString &path, const QString &centre);

    DirView *dirView;
    QFileSystemModel *folders;
    QSet<QString> listedFolders; // folders the model has finished reading
    QTemporaryDir areas;
    std::unique_ptr<QTemporaryDir> current;
};

#endif
