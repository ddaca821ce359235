// The drag data that offers files to other programs, without a window system: files are made
// only when the URL list is asked for, once, and equal a drop of the same payload; the
// folders they are made in go with DragOutFolders, and the folders of a process that was
// killed go at the next start.
































                                                         folders, dropExporter());
                                        dirModel().index(dropped.path())));
                                  QDir::Name);
                          QFileInfo(runningProcess).fileName() + QStringLiteral(".lock")}));
                       "Herb bed.mlt"};
                   writer.addDesign("Gardens", "Terrace", "Sun terrace", recordsOf(3, 2)));
                   writer.addDesign("Kitchens", "Galley", "Compact galley", recordsOf(4, 5)));
               p.writeDesign(QStringLiteral("Compact/galley"), 5, at["Compact galley"]);
               p.writeDesign(QStringLiteral("Herb bed"), 3, at["Herb bed"]);
               p.writeDesign(QStringLiteral("Herb bed"), 3, at["Herb bed"]);
               p.writeDesign(QStringLiteral("Rose bed"), 4, at["Rose bed"]);
               p.writeDesign(QStringLiteral("Rose bed"), 4, at["Rose bed"]);
               p.writeDesign(QStringLiteral("Rose bed"), 4, at["Rose bed"]);
               p.writeDesign(QStringLiteral("Sun terrace"), 2, at["Sun terrace"]);
               p.writeEndOfFolder();
               p.writeEndOfFolder();
               p.writeEndOfFolder();
               p.writeFolder(QStringLiteral("Beds"));
               p.writeFolder(QStringLiteral("Gardens"));
               p.writeFolder(QStringLiteral("Terrace"));
             (QStringList{QFileInfo(runningProcess).fileName(),
            *file = data->urls().value(0).toLocalFile();
            ::pause();
            auto data = std::make_unique<ExportMimeData>(plain->data(DragPayload::mimeType),
           })
           })
        ++exports;
        // Nothing of this copy of the test may run on: it waits to be killed.
        ::close(ready[0]);
        << QStringList{"Gardens"};
        << QStringList{"Rose bed.mlt", "Terrace", "Compact_galley.mlt", "Rose bed (2).mlt",
        << bytesOf([=](DragPayload &p) {
        << bytesOf([=](DragPayload &p) {
        ComponentRecord record;
        DragOutFolders folders(base->path());
        DragOutFolders folders(base->path());
        DragOutFolders unused(base->path());
        DragPayload payload;
        DragPayload payload;
        ExportJob job(store.path() + QStringLiteral("/designs.bin"), folder, payload);
        QCOMPARE(QFileInfo(url.toLocalFile()).path(), folder);
        QCOMPARE(data.data(DragPayload::mimeType), bytes);
        QCOMPARE(data.data(QStringLiteral("text/uri-list")), uriList);
        QCOMPARE(data.urls(), urls);
        QCOMPARE(exports, 2);
        QFile file(folders.newFolder() + QStringLiteral("/left.mlt"));
        QVERIFY(QFileInfo(first).isFile());
        QVERIFY(QFileInfo(second).isFile());
        QVERIFY(dirModel().dropMimeData(&data, Qt::CopyAction, -1, -1,
        QVERIFY(first != second); // a fresh folder per drag
        QVERIFY(url.isLocalFile());
        [[maybe_unused]] const ssize_t written = ::write(ready[1], &byte, 1);
        const ExportMimeData data(payload, unused, {});
        const char byte = file.open(QIODevice::WriteOnly) && file.write("x", 1) == 1 ? 1 : 0;
        const std::unique_ptr<QMimeData> data(payload.toMimeData());
        const std::unique_ptr<QMimeData> plain(payload.toMimeData());
        for (;;)
        for (QString *file : {&first, &second}) {
        job.run();
        listed.append(url.fileName());
        model = std::make_unique<DirModel>(store.path() + QStringLiteral("/designs.bin"));
        payload.writeDesign(QStringLiteral("Herb bed"), 3, offsets["Herb bed"]);
        record.kind = i % 2;
        record.valueA = seed * 10 + i;
        record.valueB = seed;
        records.append(record);
        return data->data(DragPayload::mimeType);
        return job.topLevelEntries();
        uriList += url.toEncoded() + "\r\n";
        write(payload);
        }
    // A folder without a lock, as a process killed while it made its first folder may leave.
    // Asked again, as file managers do while the pointer hovers and after the drop, in both
    // Named so that the order of the payload is not the order of the names, with a name the
    // What a drop of the same payload on a folder of our own writes.
    // drop numbers and one it makes a path component of.
    // the forms they ask in: the same files, made no more.
    ::close(ready[0]);
    ::close(ready[1]);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    DirModel &dirModel();
    DragOutFolders folders(base->path());
    DragOutFolders folders(base->path());
    DragOutFolders folders(base->path());
    DragOutFolders next(base->path());
    DragOutFolders running(base->path());
    DragPayload payload;
    ExportMimeData::Exporter dropExporter();
    QByteArray uriList;
    QCOMPARE(byte, char(1));
    QCOMPARE(data.formats(), (QStringList{"velk/mlt", "text/uri-list"}));
    QCOMPARE(entriesOf(QFileInfo(folder).path()), QStringList{QFileInfo(folder).fileName()});
    QCOMPARE(entriesOf(base->path()),
    QCOMPARE(entriesOf(base->path()), QStringList());
    QCOMPARE(entriesOf(base->path()), QStringList());
    QCOMPARE(entriesOf(base->path()).size(), 4); // two folders, each with its lock
    QCOMPARE(exports, 0);
    QCOMPARE(exports, 1);
    QCOMPARE(exports, 1);
    QCOMPARE(got, ssize_t(1));
    QCOMPARE(listed, topLevel);
    QCOMPARE(treeOf(folder), expected);
    QCOMPARE(treeOf(folder), expected);
    QCOMPARE(urls.size(), topLevel.size());
    QFETCH(QByteArray, payload);
    QFETCH(QStringList, topLevel);
    QHash<QString, qint64> offsets; // of each design in the store
    QList<ComponentRecord> records;
    QString first, second;
    QStringList listed;
    QTemporaryDir dropped;
    QTemporaryDir store;
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QStringList>("topLevel"); // in the order listed
    QTest::newRow("designs and a subgroup")
    QTest::newRow("group")
    QVERIFY(!QFileInfo::exists(first));
    QVERIFY(!QFileInfo::exists(second));
    QVERIFY(!data.hasFormat(QStringLiteral("text/plain")));
    QVERIFY(!data.hasFormat(QStringLiteral("velk/empty")));
    QVERIFY(!expected.isEmpty());
    QVERIFY(!runningFolder.isEmpty());
    QVERIFY(::pipe(ready) == 0);
    QVERIFY(QDir(base->path()).mkdir(QStringLiteral("1-0badf00d")));
    QVERIFY(QFileInfo(runningFolder).isDir());
    QVERIFY(base->isValid());
    QVERIFY(child >= 0);
    QVERIFY(data.hasFormat(QStringLiteral("text/uri-list")));
    QVERIFY(data.hasFormat(QStringLiteral("velk/mlt")));
    QVERIFY(dropped.isValid());
    QVERIFY(store.isValid());
    QVERIFY(writer.writeTo(store.path()));
    Q_OBJECT
    StoreWriter writer;
    base = std::make_unique<QTemporaryDir>();
    char byte = 0;
    const ExportMimeData data(QByteArrayLiteral("\x01\x00"), folders, dropExporter());
    const ExportMimeData data(bytes, folders, dropExporter());
    const ExportMimeData data(payload, folders, dropExporter());
    const QByteArray bytes = plain->data(DragPayload::mimeType);
    const QHash<QString, qint64> at = offsets;
    const QList<QUrl> urls = data.urls();
    const QString folder = QFileInfo(urls.first().toLocalFile()).path();
    const QString runningFolder = running.newFolder();
    const QString runningProcess = QFileInfo(runningFolder).path();
    const QStringList expected = treeOf(dropped.path());
    const auto bytesOf = [](const std::function<void(DragPayload &)> &write) {
    const pid_t child = ::fork();
    const ssize_t got = ::read(ready[0], &byte, 1);
    const std::unique_ptr<QMimeData> plain(payload.toMimeData());
    exports = 0;
    for (const QUrl &url : urls)
    for (const QUrl &url : urls) {
    for (int i = 0; i < 3; ++i)
    for (int i = 0; i < 3; ++i) {
    for (int i = 0; i < count; ++i) {
    if (!model)
    if (child == 0) {
    int exports = 0;
    int ready[2];
    model.reset();
    offsets.insert("Compact galley",
    offsets.insert("Herb bed", writer.addDesign("Gardens", "Beds", "Herb bed", recordsOf(1, 3)));
    offsets.insert("Rose bed", writer.addDesign("Gardens", "Beds", "Rose bed", recordsOf(2, 4)));
    offsets.insert("Sun terrace",
    payload.writeDesign(QStringLiteral("Herb bed"), 3, 0);
    payload.writeEndOfFolder();
    payload.writeFolder(QStringLiteral("Beds"));
    return *model;
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
    return [this](const QByteArray &payload, const QString &folder) {
    return records;
    std::unique_ptr<DirModel> model; // made when needed: its thread must not meet a fork
    std::unique_ptr<QTemporaryDir> base; // where DragOutFolders makes its folders
    void cleanup();
    void filesOutliveTheDataAndGoWithTheFolders();
    void foldersOfAKilledProcessGoAtTheNextStart();
    void formatsOfferPayloadAndFiles();
    void init();
    void initTestCase();
    void payloadMakesNoFile();
    void uriListMakesTheDropsTreeOnce();
    void uriListMakesTheDropsTreeOnce_data();
    {
    {
    }
    }
    }
    }
    }
    }
    };
    };
#include "dirmodel.h"
#include "dragoutfolders.h"
#include "dragpayload.h"
#include "exportjob.h"
#include "exportmimedata.h"
#include "foldertree.h"
#include "storewriter.h"
#include "tst_exportmimedata.moc"
#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>
// A child process makes a folder with a file in it and is killed; the next DragOutFolders
// A drop of the data on the folder, as the folder tree does, counted.
// removes what it left, and leaves the folders of a process that is still running.
DirModel &TestExportMimeData::dirModel()
ExportMimeData::Exporter TestExportMimeData::dropExporter()
QList<ComponentRecord> recordsOf(int seed, int count)
QStringList entriesOf(const QString &folder)
QTEST_MAIN(TestExportMimeData)
class TestExportMimeData : public QObject
namespace {
private slots:
private:
void TestExportMimeData::cleanup()
void TestExportMimeData::filesOutliveTheDataAndGoWithTheFolders()
void TestExportMimeData::foldersOfAKilledProcessGoAtTheNextStart()
void TestExportMimeData::formatsOfferPayloadAndFiles()
void TestExportMimeData::init()
void TestExportMimeData::initTestCase()
void TestExportMimeData::payloadMakesNoFile()
void TestExportMimeData::uriListMakesTheDropsTreeOnce()
void TestExportMimeData::uriListMakesTheDropsTreeOnce_data()
{
{
{
{
{
{
{
{
{
{
{
{
{
{
}
}
}
}
}
}
}
}
}
}
}
}
}
} // namespace
};
