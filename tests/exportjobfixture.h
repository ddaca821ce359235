#ifndef EXPORTJOBFIXTURE_H
#define EXPORTJOBFIXTURE_H

// The store and drops that the export job's tests share: light designs of a few records and
// heavy designs of many, a Drop that writes a payload with the tree and failures its export
// into an empty folder should give, and a fresh work folder with an empty drop folder in it
// for each test.

#include "exportfixture.h"
#include "exportjob.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

#include <sys/stat.h>

namespace exportjobfixture {

using namespace exportfixture;

constexpr int LightDesigns = 64;
// Designs of many records that make few entries: each takes a while to read and little room.
constexpr int HeavyDesigns = 8;
constexpr int HeavyRecords = 100000;

// A payload being written, with the tree and the failures that its drop into an empty folder
// should give.
struct Drop
{
    std::unique_ptr<DragPayload> payload = std::make_unique<DragPayload>();
    QStringList tree;
    QList<ExportFailure> failures;
    QString folder; // where designs go now, relative to the drop folder; empty for the top

    void enter(const QString &name)
    {
        payload->writeFolder(name);
        folder += name + QLatin1Char('/');
        tree.append(folder);
    }
    void leave()
    {
        payload->writeEndOfFolder();
        folder = folder.left(folder.lastIndexOf(QLatin1Char('/'), -2) + 1);
    }
    void top() { folder.clear(); }

    void fails(const QString &name, const QString &reason) { failures.append({name, reason}); }

    QByteArray bytes() const { return payloadBytes(*payload); }
    QStringList sortedTree() const
    {
        QStringList lines = tree;
        lines.removeDuplicates();
        lines.sort();
        return lines;
    }
};

class ExportJobFixture
{
public:
    // The fixture store: written once, by writeStore.
    static QString storeFolder()
    {
        static const QTemporaryDir folder;
        return folder.path();
    }
    static QString designsPath() { return storeFolder() + QStringLiteral("/designs.bin"); }

    // For initTestCase.
    bool writeStore()
    {
        ::umask(022);
        StoreWriter store;
        for (int i = 0; i < LightDesigns; ++i) {
            const QList<ComponentRecord> records = cyclingRecords(i + 1, 1 + i % 4, 2 + i % 3);
            light.push_back({store.addDesign("G", "Light", "L" + QByteArray::number(i), records),
                             qint32(records.size())});
            lightMlt.append(mltOf(records, 1 + i % 4));
        }
        for (int i = 0; i < HeavyDesigns; ++i) {
            const QList<ComponentRecord> records = cyclingRecords(1000 + i, 3 + i % 5,
                                                                  HeavyRecords);
            heavy.push_back({store.addDesign("G", "Heavy", "H" + QByteArray::number(i), records),
                             HeavyRecords});
            heavyMlt.append(mltOf(records, 3 + i % 5));
        }
        dataSize = store.dataBytes().size();
        QDir(storeFolder()).removeRecursively();
        return store.writeTo(storeFolder());
    }
    // For init and cleanup.
    bool makeWorkFolder()
    {
        work = std::make_unique<QTemporaryDir>();
        return work->isValid() && QDir(work->path()).mkdir(QStringLiteral("drop"));
    }
    void removeWorkFolder() { work.reset(); }

    // Adds light design index under name to drop, as written and as expected in the tree.
    void addLight(Drop &drop, const QString &name, int index, const QString &fileName = {}) const
    {
        const StoredDesign &design = light[size_t(index)];
        drop.payload->writeDesign(name, design.recordCount, design.offset);
        drop.tree.append(drop.folder
                         + (fileName.isEmpty() ? name + QStringLiteral(".mlt") : fileName)
                         + QStringLiteral(" = ") + sha1(lightMlt[index]));
    }
    void addHeavy(Drop &drop, const QString &name, int index) const
    {
        const StoredDesign &design = heavy[size_t(index)];
        drop.payload->writeDesign(name, design.recordCount, design.offset);
        drop.tree.append(drop.folder + name + QStringLiteral(".mlt = ") + sha1(heavyMlt[index]));
    }
    // Runs an export of payload into dropFolder() (or into) with writers writers.
    bool run(const QByteArray &payload, int writers, QList<ExportFailure> *failures = nullptr,
             const QString &into = {}) const
    {
        ExportJob job(designsPath(), into.isEmpty() ? dropFolder() : into, payload);
        job.setMaxWriters(writers);
        const bool exported = job.run();
        if (failures)
            *failures = job.failures();
        return exported;
    }
    QString dropFolder() const { return work->filePath(QStringLiteral("drop")); }

    std::vector<StoredDesign> light, heavy;
    QList<QByteArray> lightMlt, heavyMlt;
    qint64 dataSize = 0;
    std::unique_ptr<QTemporaryDir> work; // the drop folder and what lies outside it
};

} // namespace exportjobfixture

// How QCOMPARE shows a failure that differs.
inline char *toString(const ExportFailure &failure)
{
    return QTest::toString(failure.name + QStringLiteral(": ") + failure.reason);
}

#endif
