#ifndef E2EFIXTURE_H
#define E2EFIXTURE_H

#include "storewriter.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <memory>

class MainWindow;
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

// The X server's pointer and keyboard for a test, in input; why there are none (the display is
// not X11, or the server lacks XTest), or empty.
QString startInput(std::unique_ptr<XTestInput> &input);
// Shows the tool's window, placed by the caller, and expands its catalogue once the window is
// exposed; false when it is not exposed. catalogue then holds the catalogue's contents.
bool showExpanded(MainWindow &window, QStringList &catalogue);

#endif
