// A drag names the store its payload was read from, so that a drop in another window, of this
// process or of another one, reads the dragged designs from that store whatever store the drop's
// window shows. The drag's source runs in a process of its own: this test program, started
// with VELK_DRAGSTORE_SOURCE naming the store it shows, writes the formats of its catalogue's
// drag data to VELK_DRAGSTORE_OUT as a window system hands them to the target.

#include "designstore.h"
#include "dirmodel.h"
#include "dragstore.h"
#include "exportfixture.h"
#include "exportrunner.h"
#include "foldertree.h"
#include "mltreference.h"
#include "storesnapshot.h"
#include "storewriter.h"
#include "velkview.h"

#include <QDataStream>
#include <QMap>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <memory>

namespace {

// count records, all of them set by seed: designs of different seeds have different files.
QList<ComponentRecord> seededRecords(int seed, int count)
{
    return exportfixture::cyclingRecords(seed, count, count);
}

constexpr char SourceStore[] = "VELK_DRAGSTORE_SOURCE";
constexpr char SourceOut[] = "VELK_DRAGSTORE_OUT";

// The two designs of both stores: the same names, record counts and offsets, different
// records, so that a file read from the wrong store holds valid records of another design.
constexpr int DesignRecords[] = {3, 4};
constexpr const char *DesignNames[] = {"Herb bed", "Rose bed"};

// Writes a store whose designs' records are made from seed, with padding bytes after them;
// returns each design's .mlt bytes.
QHash<QString, QByteArray> writeStore(const QString &folder, int seed, int padding = 0)
{
    StoreWriter writer;
    QHash<QString, QByteArray> mlt;
    for (int i = 0; i < 2; ++i) {
        const QList<ComponentRecord> records = seededRecords(seed + i, DesignRecords[i]);
        writer.addDesign("Gardens", "Beds", DesignNames[i], records);
        mlt.insert(QString::fromLatin1(DesignNames[i]) + QStringLiteral(".mlt"),
                   MltReference::mltOf(records));
    }
    writer.appendData(QByteArray(padding, '\0'));
    return writer.writeTo(folder) ? mlt : QHash<QString, QByteArray>();
}

// The catalogue of a store; as the window sets it up, drags out of it also offer files.
std::unique_ptr<VELKView> catalogueOf(const QString &storeFolder, bool offersFiles = true)
{
    auto view = std::make_unique<VELKView>();
    if (offersFiles) {
        view->setDragOutExporter([](const ExportRequest &) {
            std::abort(); // no target here asks for the files
            return QStringList();
        });
    }
    view->loadStore(DesignStore(storeFolder));
    return view;
}

// In the source process: the drag data of the catalogue's group, every format but the files
// (asking for those would make them), written out.
[[noreturn]] void runSource(const QString &storeFolder, const QString &out)
{
    const std::unique_ptr<VELKView> view = catalogueOf(storeFolder);
    const std::unique_ptr<QMimeData> data(view->mimeData({view->topLevelItem(0)}));
    QMap<QString, QByteArray> formats;
    for (const QString &format : data->formats()) {
        if (format != QLatin1String("text/uri-list"))
            formats.insert(format, data->data(format));
    }
    QFile file(out);
    if (!file.open(QIODevice::WriteOnly))
        std::_Exit(1);
    QDataStream stream(&file);
    stream << formats;
    file.close();
    std::_Exit(file.error() == QFileDevice::NoError ? 0 : 1);
}

enum class Source { OtherProcess, ThisProcess, ThisProcessWithoutFiles };
enum class Carried { AsMade, PayloadAlone, DamagedStore };

} // namespace

Q_DECLARE_METATYPE(Source)
Q_DECLARE_METATYPE(Carried)

class TestDragStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void dropReadsTheDraggedStore_data();
    void dropReadsTheDraggedStore();
    void bytesNameOneStoreOrNone_data();
    void bytesNameOneStoreOrNone();

private:
    // The drag data of store A's group, made in another process or in this one.
    std::unique_ptr<QMimeData> dragOfStoreA(Source source, Carried carried);

    // Made once this process is known not to be a source's, which ends without destructors.
    std::unique_ptr<QTemporaryDir> stores;
    QString storeA, storeB;
    QHash<QString, QByteArray> mltOfA, mltOfB; // by file name
    std::unique_ptr<VELKView> catalogueA;      // the source's catalogue, in this process
};

void TestDragStore::initTestCase()
{
    if (qEnvironmentVariableIsSet(SourceStore))
        runSource(qEnvironmentVariable(SourceStore), qEnvironmentVariable(SourceOut));
    stores = std::make_unique<QTemporaryDir>();
    QVERIFY(stores->isValid());
}

void TestDragStore::init()
{
    catalogueA.reset();
    storeA = stores->filePath(QStringLiteral("a"));
    storeB = stores->filePath(QStringLiteral("b"));
    mltOfA = writeStore(storeA, 1);
    mltOfB = writeStore(storeB, 50);
    QVERIFY(!mltOfA.isEmpty() && !mltOfB.isEmpty());
    QVERIFY(mltOfA != mltOfB);
}

std::unique_ptr<QMimeData> TestDragStore::dragOfStoreA(Source source, Carried carried)
{
    auto data = std::make_unique<QMimeData>();
    if (source != Source::OtherProcess) {
        catalogueA = catalogueOf(storeA, source == Source::ThisProcess);
        data.reset(catalogueA->mimeData({catalogueA->topLevelItem(0)}));
    } else {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString out = stores->filePath(QStringLiteral("drag"));
        environment.insert(QString::fromLatin1(SourceStore), storeA);
        environment.insert(QString::fromLatin1(SourceOut), out);
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(), {});
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0) {
            qWarning("the source process failed");
            return nullptr;
        }
        QFile file(out);
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        QMap<QString, QByteArray> formats;
        QDataStream in(&file);
        in >> formats;
        for (auto it = formats.cbegin(); it != formats.cend(); ++it)
            data->setData(it.key(), it.value());
    }
    if (carried == Carried::AsMade)
        return data;
    // What another program that offers the payload alone, or a damaged store, hands over.
    auto handed = std::make_unique<QMimeData>();
    handed->setData(QStringLiteral("velk/mlt"), data->data(QStringLiteral("velk/mlt")));
    if (carried == Carried::DamagedStore) {
        const QByteArray store = data->data(QStringLiteral("application/x-velk-store"));
        handed->setData(QStringLiteral("application/x-velk-store"),
                        store.isEmpty() ? QByteArray("\x01", 1) : store.chopped(1));
    }
    return handed;
}

void TestDragStore::dropReadsTheDraggedStore_data()
{
    QTest::addColumn<Source>("source");
    QTest::addColumn<Carried>("carried");
    QTest::addColumn<bool>("storeAChanges"); // after the drag data is made
    QTest::addColumn<QString>("written");    // "A", "B" or nothing

    for (const auto &[source, name] : {std::pair(Source::OtherProcess, "other process"),
                                       std::pair(Source::ThisProcess, "this process")}) {
        QTest::addRow("%s: A's bytes", name) << source << Carried::AsMade << false << "A";
        QTest::addRow("%s: A changed, nothing", name)
            << source << Carried::AsMade << true << QString();
    }
    QTest::newRow("this process, catalogue without files: A's bytes")
        << Source::ThisProcessWithoutFiles << Carried::AsMade << false << "A";
    // A drop of a payload alone keeps to the store of the drop's window.
    QTest::newRow("payload alone: B's bytes")
        << Source::OtherProcess << Carried::PayloadAlone << false << "B";
    QTest::newRow("damaged store: nothing")
        << Source::OtherProcess << Carried::DamagedStore << false << QString();
}

// Window A on store A drags its group onto the folder tree of window B on store B.
void TestDragStore::dropReadsTheDraggedStore()
{
    QFETCH(Source, source);
    QFETCH(Carried, carried);
    QFETCH(bool, storeAChanges);
    QFETCH(QString, written);

    const std::unique_ptr<QMimeData> data = dragOfStoreA(source, carried);
    QVERIFY(data);
    if (storeAChanges) {
        // A save by the store's application: other records at the same offsets.
        QVERIFY(!writeStore(storeA, 90, 24).isEmpty());
    }

    QTemporaryDir drop;
    QVERIFY(drop.isValid());
    // As in window B: its store handed to the model, its exports run by the window's runner.
    QWidget windowB;
    auto *runner = new ExportRunner(&windowB);
    ExportOutcome outcome;
    connect(runner, &ExportRunner::finished, this,
            [&](const ExportOutcome &ended) { outcome = ended; });
    DirModel modelB;
    modelB.setStore(StoreSnapshot::of(DesignStore(storeB)));
    modelB.setRunner(runner);
    const bool exported = modelB.dropMimeData(data.get(), Qt::CopyAction, -1, -1,
                                              modelB.index(drop.path()));

    if (written.isEmpty()) {
        QVERIFY(!exported);
        QCOMPARE(FolderTree::linesOf(drop.path()), QStringList());
        QCOMPARE(outcome.storeChanged, carried != Carried::DamagedStore);
        return;
    }
    QVERIFY(exported);
    const QHash<QString, QByteArray> &mlt = written == QLatin1String("A") ? mltOfA : mltOfB;
    QStringList expected{FolderTree::folderLine(QStringLiteral("Gardens")),
                         FolderTree::folderLine(QStringLiteral("Gardens/Beds"))};
    for (const char *name : DesignNames) {
        const QString file = QString::fromLatin1(name) + QStringLiteral(".mlt");
        expected.append(FolderTree::fileLine(QStringLiteral("Gardens/Beds/") + file, mlt[file]));
    }
    expected.sort();
    QCOMPARE(FolderTree::linesOf(drop.path()), expected);
}

namespace {

// A snapshot whose every field differs from the others, the index file gone.
StoreSnapshot madeUpSnapshot()
{
    StoreSnapshot::File data;
    data.exists = true;
    data.device = 0x0102030405060708;
    data.inode = 0x1112131415161718;
    data.size = 0x2122232425262728;
    data.modifiedNs = -0x3132333435363738;
    return StoreSnapshot(QStringLiteral("/stores/\u00e5/designs.idx"), {},
                         QStringLiteral("/stores/\u00e5/designs.bin"), data);
}

} // namespace

void TestDragStore::bytesNameOneStoreOrNone_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("namesTheStore");

    const QByteArray whole = madeUpSnapshot().toBytes();
    QTest::newRow("whole") << whole << true;
    QTest::newRow("cut short") << whole.chopped(1) << false;
    QTest::newRow("a byte after it") << whole + '\0' << false;
    QTest::newRow("empty") << QByteArray() << false;
    QByteArray otherVersion = whole;
    otherVersion[0] = 2;
    QTest::newRow("another version") << otherVersion << false;
    const StoreSnapshot relative(QStringLiteral("a/designs.idx"), {},
                                 QStringLiteral("a/designs.bin"), {});
    QTest::newRow("relative paths") << relative.toBytes() << false;
}

// The bytes of a snapshot give back that very snapshot; any other bytes name no store.
void TestDragStore::bytesNameOneStoreOrNone()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, namesTheStore);

    QMimeData data;
    data.setData(DragStore::mimeType, bytes);
    const std::optional<StoreSnapshot> named = DragStore::of(&data);
    QVERIFY(named);
    QCOMPARE(*named, namesTheStore ? madeUpSnapshot() : StoreSnapshot());
    QVERIFY(!DragStore::of(nullptr));
}

QTEST_MAIN(TestDragStore)
#include "tst_dragstore.moc"
