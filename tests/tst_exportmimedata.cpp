// The drag data that offers files to other programs, without a window system: files are made
// only when the URL list is asked for, once, and equal a drop of the same payload; the
// folders they are made in go with DragOutFolders, and the folders of a process that was
// killed go at the next start.

#include "designstore.h"
#include "dirmodel.h"
#include "dragoutfolders.h"
#include "dragpayload.h"
#include "dragstore.h"
#include "exportfixture.h"
#include "exportjob.h"
#include "exportmimedata.h"
#include "foldertree.h"
#include "storewriter.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// count records, all of them set by seed: designs of different seeds have different files.
QList<ComponentRecord> seededRecords(int seed, int count)
{
    return exportfixture::cyclingRecords(seed, count, count);
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                  QDir::Name);
}

} // namespace

class TestExportMimeData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void formatsOfferPayloadAndFiles_data();
    void formatsOfferPayloadAndFiles();
    void payloadMakesNoFile();
    void uriListMakesTheDropsTreeOnce_data();
    void uriListMakesTheDropsTreeOnce();
    void filesOutliveTheDataAndGoWithTheFolders();
    void copyMakesItsFilesOnceInEitherForm_data();
    void copyMakesItsFilesOnceInEitherForm();
    void dataThatOutlivesItsFoldersOffersNoFiles();
    void dataGoneDuringItsExportIsLeftAlone();
    void foldersOfAKilledProcessGoAtTheNextStart();

private:
    DirModel &dirModel();
    ExportMimeData::Exporter dropExporter();

    QTemporaryDir store;
    QHash<QString, qint64> offsets;      // of each design in the store
    std::unique_ptr<DirModel> model;     // made when needed: its thread must not meet a fork
    std::unique_ptr<QTemporaryDir> base; // where DragOutFolders makes its folders
    int exports = 0;
};

void TestExportMimeData::initTestCase()
{
    QVERIFY(store.isValid());
    StoreWriter writer;
    offsets.insert("Herb bed",
                   writer.addDesign("Gardens", "Beds", "Herb bed", seededRecords(1, 3)));
    offsets.insert("Rose bed",
                   writer.addDesign("Gardens", "Beds", "Rose bed", seededRecords(2, 4)));
    offsets.insert("Sun terrace",
                   writer.addDesign("Gardens", "Terrace", "Sun terrace", seededRecords(3, 2)));
    offsets.insert("Compact galley",
                   writer.addDesign("Kitchens", "Galley", "Compact galley", seededRecords(4, 5)));
    QVERIFY(writer.writeTo(store.path()));
}

void TestExportMimeData::init()
{
    base = std::make_unique<QTemporaryDir>();
    QVERIFY(base->isValid());
    exports = 0;
}

void TestExportMimeData::cleanup()
{
    model.reset();
}

DirModel &TestExportMimeData::dirModel()
{
    if (!model)
        model = std::make_unique<DirModel>(store.path() + QStringLiteral("/designs.bin"));
    return *model;
}

// A drop of the data on the folder, as the folder tree does, counted.
ExportMimeData::Exporter TestExportMimeData::dropExporter()
{
    return [this](const ExportRequest &request) {
        ++exports;
        ExportJob job(store.path() + QStringLiteral("/designs.bin"), request.destination(),
                      request.payload());
        job.run();
        return job.topLevelEntries();
    };
}

void TestExportMimeData::formatsOfferPayloadAndFiles_data()
{
    QTest::addColumn<bool>("withStore");
    QTest::newRow("with its store") << true;
    QTest::newRow("without a store") << false;
}

// The payload and the files, and the store the payload was read from when there is one: none
// of it makes a file.
void TestExportMimeData::formatsOfferPayloadAndFiles()
{
    QFETCH(bool, withStore);

    const auto folders = std::make_shared<DragOutFolders>(base->path());
    const StoreSnapshot snapshot = withStore ? StoreSnapshot::of(DesignStore(store.path()))
                                             : StoreSnapshot();
    const ExportMimeData data(QByteArrayLiteral("\x01\x00"), snapshot, folders, dropExporter());
    QStringList formats{"velk/mlt", "text/uri-list"};
    if (withStore)
        formats.append(QStringLiteral("application/x-velk-store"));
    QCOMPARE(data.formats(), formats);
    for (const QString &format : std::as_const(formats))
        QVERIFY(data.hasFormat(format));
    QCOMPARE(data.hasFormat(QStringLiteral("application/x-velk-store")), withStore);
    QVERIFY(!data.hasFormat(QStringLiteral("velk/empty")));
    QVERIFY(!data.hasFormat(QStringLiteral("text/plain")));
    QCOMPARE(DragStore::of(&data), withStore ? std::optional(snapshot) : std::nullopt);
    QCOMPARE(exports, 0);
}

void TestExportMimeData::payloadMakesNoFile()
{
    DragPayload payload;
    payload.writeFolder(QStringLiteral("Beds"));
    payload.writeDesign(QStringLiteral("Herb bed"), 3, 0);
    payload.writeEndOfFolder();
    const std::unique_ptr<QMimeData> plain(payload.toMimeData());
    const QByteArray bytes = plain->data(DragPayload::mimeType);

    const auto folders = std::make_shared<DragOutFolders>(base->path());
    const ExportMimeData data(bytes, {}, folders, dropExporter());
    for (int i = 0; i < 3; ++i)
        QCOMPARE(data.data(DragPayload::mimeType), bytes);
    QCOMPARE(exports, 0);
    QCOMPARE(entriesOf(base->path()), QStringList());
}

void TestExportMimeData::uriListMakesTheDropsTreeOnce_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QStringList>("topLevel"); // in the order listed

    const auto bytesOf = [](const std::function<void(DragPayload &)> &write) {
        DragPayload payload;
        write(payload);
        const std::unique_ptr<QMimeData> data(payload.toMimeData());
        return data->data(DragPayload::mimeType);
    };
    const QHash<QString, qint64> at = offsets;
    QTest::newRow("group") << bytesOf([=](DragPayload &p) {
        p.writeFolder(QStringLiteral("Gardens"));
        p.writeFolder(QStringLiteral("Beds"));
        p.writeDesign(QStringLiteral("Herb bed"), 3, at["Herb bed"]);
        p.writeDesign(QStringLiteral("Rose bed"), 4, at["Rose bed"]);
        p.writeEndOfFolder();
        p.writeEndOfFolder();
    }) << QStringList{"Gardens"};
    // Named so that the order of the payload is not the order of the names, with a name the
    // drop numbers and one it makes a path component of.
    QTest::newRow("designs and a subgroup")
        << bytesOf([=](DragPayload &p) {
               p.writeDesign(QStringLiteral("Rose bed"), 4, at["Rose bed"]);
               p.writeFolder(QStringLiteral("Terrace"));
               p.writeDesign(QStringLiteral("Sun terrace"), 2, at["Sun terrace"]);
               p.writeEndOfFolder();
               p.writeDesign(QStringLiteral("Compact/galley"), 5, at["Compact galley"]);
               p.writeDesign(QStringLiteral("Rose bed"), 4, at["Rose bed"]);
               p.writeDesign(QStringLiteral("Herb bed"), 3, at["Herb bed"]);
           })
        << QStringList{"Rose bed.mlt", "Terrace", "Compact_galley.mlt", "Rose bed (2).mlt",
                       "Herb bed.mlt"};
    // A group without a name is the folder it is dropped on: what is in it is at the top.
    QTest::newRow("group without a name") << bytesOf([=](DragPayload &p) {
        p.writeFolder(QString());
        p.writeDesign(QStringLiteral("Rose bed"), 4, at["Rose bed"]);
        p.writeFolder(QStringLiteral("Beds"));
        p.writeDesign(QStringLiteral("Herb bed"), 3, at["Herb bed"]);
        p.writeEndOfFolder();
        p.writeEndOfFolder();
    }) << QStringList{"Rose bed.mlt", "Beds"};
}

void TestExportMimeData::uriListMakesTheDropsTreeOnce()
{
    QFETCH(QByteArray, payload);
    QFETCH(QStringList, topLevel);

    // What a drop of the same payload on a folder of our own writes.
    QTemporaryDir dropped;
    QVERIFY(dropped.isValid());
    {
        const ExportMimeData data(payload, {}, {}, {});
        QVERIFY(dirModel().dropMimeData(&data, Qt::CopyAction, -1, -1,
                                        dirModel().index(dropped.path())));
    }
    const QStringList expected = treeOf(dropped.path());
    QVERIFY(!expected.isEmpty());

    const auto folders = std::make_shared<DragOutFolders>(base->path());
    const ExportMimeData data(payload, {}, folders, dropExporter());
    const QList<QUrl> urls = data.urls();
    QCOMPARE(exports, 1);
    QCOMPARE(urls.size(), topLevel.size());
    const QString folder = QFileInfo(urls.first().toLocalFile()).path();
    QStringList listed;
    for (const QUrl &url : urls) {
        QVERIFY(url.isLocalFile());
        QCOMPARE(QFileInfo(url.toLocalFile()).path(), folder);
        listed.append(url.fileName());
    }
    QCOMPARE(listed, topLevel);
    QCOMPARE(treeOf(folder), expected);

    // Asked again, as file managers do while the pointer hovers and after the drop, in both
    // the forms they ask in: the same files, made no more.
    QByteArray uriList;
    for (const QUrl &url : urls)
        uriList += url.toEncoded() + "\r\n";
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(data.urls(), urls);
        QCOMPARE(data.data(QStringLiteral("text/uri-list")), uriList);
    }
    QCOMPARE(exports, 1);
    QCOMPARE(treeOf(folder), expected);
    QCOMPARE(entriesOf(QFileInfo(folder).path()), QStringList{QFileInfo(folder).fileName()});
}

void TestExportMimeData::filesOutliveTheDataAndGoWithTheFolders()
{
    QString first, second;
    {
        const auto folders = std::make_shared<DragOutFolders>(base->path());
        DragPayload payload;
        payload.writeDesign(QStringLiteral("Herb bed"), 3, offsets["Herb bed"]);
        const std::unique_ptr<QMimeData> plain(payload.toMimeData());
        for (QString *file : {&first, &second}) {
            auto data = std::make_unique<ExportMimeData>(plain->data(DragPayload::mimeType),
                                                         StoreSnapshot(), folders, dropExporter());
            *file = data->urls().value(0).toLocalFile();
        }
        QCOMPARE(exports, 2);
        QVERIFY(first != second); // a fresh folder per drag
        QVERIFY(QFileInfo(first).isFile());
        QVERIFY(QFileInfo(second).isFile());
    }
    QVERIFY(!QFileInfo::exists(first));
    QVERIFY(!QFileInfo::exists(second));
    QCOMPARE(entriesOf(base->path()), QStringList());
}

void TestExportMimeData::copyMakesItsFilesOnceInEitherForm_data()
{
    QTest::addColumn<QString>("firstAsked");
    QTest::addColumn<QString>("thenAsked");
    QTest::newRow("copy format first") << "x-special/gnome-copied-files"
                                       << "text/uri-list";
    QTest::newRow("URI list first") << "text/uri-list"
                                    << "x-special/gnome-copied-files";
}

// A copy as the clipboard holds it: the files wait for a paste, and a paste asks in either
// form, or in both.
void TestExportMimeData::copyMakesItsFilesOnceInEitherForm()
{
    QFETCH(QString, firstAsked);
    QFETCH(QString, thenAsked);

    DragPayload payload;
    payload.writeDesign(QStringLiteral("Herb bed"), 3, offsets["Herb bed"]);
    payload.writeDesign(QStringLiteral("Rose bed"), 4, offsets["Rose bed"]);
    const auto folders = std::make_shared<DragOutFolders>(base->path());
    const StoreSnapshot snapshot = StoreSnapshot::of(DesignStore(store.path()));
    ExportMimeData data(payload.toBytes(), snapshot, folders, dropExporter());
    data.offerAsCopy(QStringLiteral("Herb bed\nRose bed"));
    QCOMPARE(data.formats(),
             (QStringList{"velk/mlt", "text/uri-list", "x-special/gnome-copied-files",
                          "application/x-velk-store", "text/plain"}));
    QCOMPARE(data.text(), QStringLiteral("Herb bed\nRose bed"));
    QCOMPARE(data.data(DragPayload::mimeType), payload.toBytes());
    QCOMPARE(DragStore::of(&data), std::optional(snapshot));
    QCOMPARE(exports, 0);
    QCOMPARE(entriesOf(base->path()), QStringList());

    const QByteArray first = data.data(firstAsked);
    QCOMPARE(exports, 1);
    const QList<QUrl> urls = data.urls();
    QCOMPARE(urls.size(), 2);
    const QString folder = QFileInfo(urls.first().toLocalFile()).path();
    QCOMPARE(entriesOf(folder), (QStringList{"Herb bed.mlt", "Rose bed.mlt"}));
    QByteArray copied("copy");
    QByteArray uriList;
    for (const QUrl &url : urls) {
        copied += '\n' + url.toEncoded();
        uriList += url.toEncoded() + "\r\n";
    }
    const QHash<QString, QByteArray> expected{{"x-special/gnome-copied-files", copied},
                                              {"text/uri-list", uriList}};
    QCOMPARE(first, expected[firstAsked]);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(data.data(thenAsked), expected[thenAsked]);
        QCOMPARE(data.data(firstAsked), expected[firstAsked]);
    }
    QCOMPARE(exports, 1);
    QCOMPARE(entriesOf(QFileInfo(folder).path()), QStringList{QFileInfo(folder).fileName()});
}

// The clipboard may keep a copy after its catalogue, and the folders with it, have gone.
void TestExportMimeData::dataThatOutlivesItsFoldersOffersNoFiles()
{
    DragPayload payload;
    payload.writeDesign(QStringLiteral("Herb bed"), 3, offsets["Herb bed"]);
    auto folders = std::make_shared<DragOutFolders>(base->path());
    ExportMimeData data(payload.toBytes(), {}, folders, dropExporter());
    data.offerAsCopy(QStringLiteral("Herb bed"));
    folders.reset();
    QCOMPARE(data.formats(), (QStringList{"velk/mlt", "text/plain"}));
    QVERIFY(data.data(QStringLiteral("text/uri-list")).isEmpty());
    QVERIFY(data.data(ExportMimeData::copiedFilesType).isEmpty());
    QCOMPARE(data.data(DragPayload::mimeType), payload.toBytes());
    QCOMPARE(exports, 0);
    QCOMPARE(entriesOf(base->path()), QStringList());
}

// Another program takes the clipboard while the export for a paste runs: the clipboard deletes
// the data meanwhile, and the request still gets the files made.
void TestExportMimeData::dataGoneDuringItsExportIsLeftAlone()
{
    DragPayload payload;
    payload.writeDesign(QStringLiteral("Herb bed"), 3, offsets["Herb bed"]);
    const auto folders = std::make_shared<DragOutFolders>(base->path());
    ExportMimeData *data = nullptr;
    const ExportMimeData::Exporter exporter = dropExporter();
    data = new ExportMimeData(payload.toBytes(), {}, folders,
                              [&data, exporter](const ExportRequest &request) {
                                  const QStringList made = exporter(request);
                                  delete data;
                                  return made;
                              });
    data->offerAsCopy(QStringLiteral("Herb bed"));
    const QByteArray copied = data->data(ExportMimeData::copiedFilesType);
    QCOMPARE(exports, 1);
    const QList<QByteArray> lines = copied.split('\n');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QByteArray("copy"));
    QVERIFY(QFileInfo(QUrl::fromEncoded(lines[1]).toLocalFile()).isFile());
}

// A child process makes a folder with a file in it and is killed; the next DragOutFolders
// removes what it left, and leaves the folders of a process that is still running.
void TestExportMimeData::foldersOfAKilledProcessGoAtTheNextStart()
{
    DragOutFolders running(base->path());
    const QString runningFolder = running.newFolder();
    QVERIFY(!runningFolder.isEmpty());

    int ready[2];
    QVERIFY(::pipe(ready) == 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::close(ready[0]);
        // Nothing of this copy of the test may run on: it waits to be killed.
        DragOutFolders folders(base->path());
        QFile file(folders.newFolder() + QStringLiteral("/left.mlt"));
        const char byte = file.open(QIODevice::WriteOnly) && file.write("x", 1) == 1 ? 1 : 0;
        [[maybe_unused]] const ssize_t written = ::write(ready[1], &byte, 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    const ssize_t got = ::read(ready[0], &byte, 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    QCOMPARE(got, ssize_t(1));
    QCOMPARE(byte, char(1));
    QCOMPARE(entriesOf(base->path()).size(), 4); // two folders, each with its lock

    // A folder without a lock, as a process killed while it made its first folder may leave.
    QVERIFY(QDir(base->path()).mkdir(QStringLiteral("1-0badf00d")));

    DragOutFolders next(base->path());
    const QString runningProcess = QFileInfo(runningFolder).path();
    QCOMPARE(entriesOf(base->path()),
             (QStringList{QFileInfo(runningProcess).fileName(),
                          QFileInfo(runningProcess).fileName() + QStringLiteral(".lock")}));
    QVERIFY(QFileInfo(runningFolder).isDir());
}

QTEST_MAIN(TestExportMimeData)
#include "tst_exportmimedata.moc"
