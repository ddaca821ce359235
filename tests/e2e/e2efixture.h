#ifndef E2EFIXTURE_H
#define E2EFIXTURE_H

#include "storewriter.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;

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

#endif
