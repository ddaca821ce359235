// velk-make-store: writes a design store (designs.idx and designs.bin) into a folder.
//
//   velk-make-store demo FOLDER             the demo store, replacing any store in FOLDER
//   velk-make-store demo-if-missing FOLDER  the demo store, unless FOLDER holds a store already

#include "storewriter.h"

#include <QFileInfo>

#include <cstdio>

namespace {

// Records of a design with `distinct` different components, each repeated `copies` times,
// alternating between 28-byte (kind 1) and 24-byte records.
QList<ComponentRecord> components(int distinct, int copies, int seed)
{
    QList<ComponentRecord> records;
    for (int copy = 0; copy < copies; ++copy) {
        for (int i = 0; i < distinct; ++i) {
            ComponentRecord record;
            record.kind = i % 2 == 0 ? 1 : 0;
            record.valueA = seed * 7 + i;
            record.valueB = (i * 37) % 400;
            record.valueC = (i * 53 + seed) % 300;
            record.valueD = i % 4 * 90;
            record.skippedValue = copy; // ignored, so repeats stay repeats
            record.extraValue = record.kind == 1 ? 1 + i % 5 : 0;
            records.append(record);
        }
    }
    return records;
}

StoreWriter demoStore()
{
    struct Design
    {
        const char *group;
        const char *subgroup;
        const char *name;
        int distinct;
        int copies;
    };
    // Latin-1 names: the index holds 8-bit text.
    const Design designs[] = {
        {"Kitchens", "Galley", "Compact galley", 12, 1},
        {"Kitchens", "Galley", "Galley with pantry", 40, 2},
        {"Kitchens", "Island", "Island \xe9l\xe9gant", 64, 1},
        {"Kitchens", "Island", "Breakfast bar", 25, 3},
        {"Kitchens", "L-shape", "Corner L", 30, 1},
        {"G\xe4rten", "Terrasse", "Sonnenterrasse", 18, 1},
        {"G\xe4rten", "Terrasse",
         "Gro\xdf"
         "e Terrasse",
         120, 2},
        {"G\xe4rten", "Beete", "Kr\xe4uterbeet", 9, 4},
        {"G\xe4rten", "Beete",
         "Stra\xdf"
         "enbeet",
         15, 1},
        {"Bathrooms", "Small", "Shower room", 22, 1},
        {"Bathrooms", "Small", "Cloakroom WC", 8, 2},
        {"Bathrooms", "Family", "Family bathroom", 48, 1},
        {"Bathrooms", "Family", "Draft (empty)", 0, 0},
        {"Offices", "Home office", "Attic study", 35, 1},
        {"Offices", "Home office", "Caf\xe9 corner", 11, 2},
        {"Offices", "Open plan", "Open plan, 24 desks", 600, 3},
    };
    StoreWriter store;
    int seed = 1;
    for (const Design &design : designs)
        store.addDesign(design.group, design.subgroup, design.name,
                        components(design.distinct, design.copies, seed++));
    return store;
}

bool holdsStore(const QString &folder)
{
    return QFileInfo::exists(folder + QStringLiteral("/designs.idx"))
        || QFileInfo::exists(folder + QStringLiteral("/designs.bin"));
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s demo|demo-if-missing FOLDER\n", argv[0]);
        return 2;
    }
    const QString command = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    if (command == QLatin1String("demo-if-missing") && holdsStore(folder))
        return 0;
    if (command != QLatin1String("demo") && command != QLatin1String("demo-if-missing")) {
        std::fprintf(stderr, "unknown command: %s\n", argv[1]);
        return 2;
    }
    if (!demoStore().writeTo(folder)) {
        std::fprintf(stderr, "could not write the store into %s\n", argv[2]);
        return 1;
    }
    return 0;
}
