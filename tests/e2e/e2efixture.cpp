#include "e2efixture.h"

#include "mainwindow.h"
#include "velkview.h"
#include "xtestinput.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

const QList<FixtureDesign> fixtureDesigns = {
    {"Kitchens", "Galley", "Compact galley", 1, 3},
    {"Kitchens", "Galley", "Galley with pantry", 2, 5},
    {"Kitchens", "Island", "Breakfast bar", 3, 2},
    {"Gardens", "Terrace", "Sun terrace", 4, 4},
    {"Gardens", "Beds", "Herb bed", 5, 1},
    {"Gardens", "Beds", "Rose bed", 6, 6},
    {"Bathrooms", "Small", "Shower room", 7, 2},
};

QList<ComponentRecord> fixtureRecords(int seed, int distinct)
{
    QList<ComponentRecord> records;
    for (int i = 0; i < distinct; ++i) {
        ComponentRecord record;
        record.kind = i % 2 == 0 ? 1 : 0;
        record.valueA = seed * 100 + i;
        record.valueB = seed + 10 * i;
        record.valueC = 300 - seed - i;
        record.valueD = i * 90;
        record.extraValue = record.kind == 1 ? seed + i : 0;
        records.append(record);
    }
    records.append(records.first());
    return records;
}

StoreWriter fixtureStore()
{
    StoreWriter store;
    for (const FixtureDesign &design : fixtureDesigns)
        store.addDesign(design.group, design.subgroup, design.name,
                        fixtureRecords(design.seed, design.distinct));
    return store;
}

QString storeFolderOfThisRun()
{
    return QDir::cleanPath(QDir::tempPath()) + QStringLiteral("/velk-e2e-store-")
        + QString::number(QCoreApplication::applicationPid());
}

QTreeWidgetItem *catalogueItem(const QTreeWidget *catalogue, const QString &path)
{
    QTreeWidgetItem *item = nullptr;
    for (const QString &name : path.split(QLatin1Char('/'))) {
        const int count = item ? item->childCount() : catalogue->topLevelItemCount();
        QTreeWidgetItem *found = nullptr;
        for (int i = 0; i < count && !found; ++i) {
            QTreeWidgetItem *candidate = item ? item->child(i) : catalogue->topLevelItem(i);
            if (candidate->text(0) == name)
                found = candidate;
        }
        if (!found)
            return nullptr;
        item = found;
    }
    return item;
}

QPoint catalogueSpot(const QTreeWidget *catalogue, const QString &path)
{
    const QRect rect = catalogue->visualItemRect(catalogueItem(catalogue, path));
    return catalogue->viewport()->mapToGlobal(
        QPoint(rect.left() + qMin(24, rect.width() / 2), rect.center().y()));
}

QStringList catalogueContents(const QTreeWidget *catalogue)
{
    QStringList paths;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(catalogue)); *it; ++it) {
        QString path = (*it)->text(0);
        for (const QTreeWidgetItem *up = (*it)->parent(); up; up = up->parent())
            path.prepend(up->text(0) + QLatin1Char('/'));
        paths.append(path);
    }
    return paths;
}

QString startInput(std::unique_ptr<XTestInput> &input)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return QStringLiteral(
            "needs the X11 platform (QT_QPA_PLATFORM=xcb) and an X server in DISPLAY");
    input = std::make_unique<XTestInput>();
    return input->problem();
}

bool showExpanded(MainWindow &window, QStringList &catalogue)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    auto *velkView = window.findChild<VELKView *>(QStringLiteral("velkView"));
    if (!velkView)
        return false;
    velkView->expandAll();
    catalogue = catalogueContents(velkView);
    return true;
}
