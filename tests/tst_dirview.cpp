/*
 * Checks what the folder tree shows and what it permits: which rows and columns its model lists,
 * that renaming and foreign files leave the disk as it was, which store a drop reads from, and
 * over which points a drag is accepted. Each case builds small folders below a temporary folder
 * that init() makes and cleanup() removes. The drag cases first call showDropFolders(), since a
 * row has a position only once it is laid out, then pointAt() turns a folder's name into a point
 * and the view gets its events directly. Rows that depend on a missing write permission are
 * skipped for root.
 */
#include "designstore.h"
#include "dirmodel.h"
#include "dirview.h"
#include "dragpayload.h"
#include "storewriter.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Root may write to any folder, so a folder one may not write to exists only for other users;
// CTest runs these cases again as nobody, in the test named here.
constexpr char UnprivilegedTest[] = "tst_dirview_unprivileged";

// mkpath() also makes the missing parents, so "a/sub/deep" gives three folders, and a folder that
// exists already counts as made. The first failure ends the loop, leaving the folders made so far.
bool makeFolders(const QString &root, const QStringList &folders)
{
    for (const QString &folder : folders) {
        if (!QDir(root).mkpath(folder))
            return false;
    }
    return true;
}

// The file is created or emptied first. A short or failed write gives a count other than the size,
// so it is reported as a failure.
bool makeFile(const QString &path, const QByteArray &bytes = "x")
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Both modes keep the read and execute bits, so a folder made unwritable (0555) can still be
// listed and entered; only making, renaming and removing entries in it is denied.
bool setWritable(const QString &path, bool writable)
{
    return ::chmod(QFile::encodeName(path).constData(), writable ? 0755 : 0555) == 0;
}

// The folder tree with its drag handlers open to the test, which hands them drag events as the
// toolkit does while a drag moves over the tree.
class DropTarget : public DirView
{
public:
    using DirView::dragEnterEvent;
    using DirView::dragMoveEvent;
};

// Gives null if the view's model is of another type, which listsFoldersOnly() checks for.
DirModel *modelOf(const DirView &view)
{
    return qobject_cast<DirModel *>(view.QTreeView::model());
}

// The names the model lists under path, once it has read the folder.
QStringList listedChildren(DirModel *model, const QString &path)
{
    // The spy must exist before fetchMore() starts the reading, or the signal could be missed.
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    const QModelIndex folder = model->index(path);
    model->fetchMore(folder);
    // The model reads folders in the background, so the wait runs the event loop until the signal
    // arrives. The path is compared because the model may report other folders in the meantime.
    const bool done = QTest::qWaitFor([&] {
        for (const QList<QVariant> &arguments : loaded) {
            if (arguments.at(0).toString() == path)
                return true;
        }
        return false;
    });
    // A timeout gives a name of its own, since an empty list is the valid answer for a folder
    // without subfolders.
    if (!done)
        return {QStringLiteral("(not read)")};
    QStringList names;
    for (int row = 0; row < model->rowCount(folder); ++row)
        names << model->index(row, 0, folder).data().toString();
    // Sorting makes the result independent of the order in which the model holds its rows.
    names.sort();
    return names;
}

// Each format carries the same bytes, so that rows of the test differ by the names of the formats
// alone. An empty list gives data without any format.
std::unique_ptr<QMimeData> dragData(const QStringList &formats)
{
    auto data = std::make_unique<QMimeData>();
    for (const QString &format : formats)
        data->setData(format, QByteArrayLiteral("\x01\x00\x00\x00\x00\x00"));
    return data;
}

// Hands the view a drag-move event at position (viewport coordinates), twice: once marked
// accepted and once ignored beforehand, so that the answer is the view's own.
QString dragMoveAnswer(DropTarget &view, const QMimeData &data, QPoint position)
{
    QStringList answers;
    // A view that does not touch the flag answers "accepted" and then "refused"; the two differ,
    // and the result is "left as it was".
    for (bool acceptedBefore : {true, false}) {
        QDragMoveEvent event(position, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                             Qt::NoModifier);
        const Qt::DropAction proposed = event.dropAction();
        // This has to follow the construction of the event, which sets the flag itself.
        event.setAccepted(acceptedBefore);
        view.dragMoveEvent(&event);
        // Deciding on a move must leave the proposed action alone; a change ends the check at
        // once, whatever the flag says.
        if (event.dropAction() != proposed)
            return QStringLiteral("drop action changed");
        answers << (event.isAccepted() ? QStringLiteral("accepted") : QStringLiteral("refused"));
    }
    return answers.at(0) == answers.at(1) ? answers.at(0) : QStringLiteral("left as it was");
}

} // namespace

// Qt Test calls init() and cleanup() around each test function, and around each row of a function
// with data, so no folder or permission carries over from one row to the next.
class TestDirView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listsFoldersOnly();
    void oneColumnFromTheTop();
    void readOnlyTowardTheFileSystem();
    void readsDesignsOfTheStoreHandedOn();
    void dragDecision_data();
    void dragDecision();
    void dragDecisionFollowsPointer_data();
    void dragDecisionFollowsPointer();

private:
    // A shown folder tree whose rows are the folders "open" and "locked" of a fresh folder;
    // "locked" may not be written to by anyone but root.
    bool showDropFolders(DirView &view);
    QPoint pointAt(DirView &view, const QString &target) const;

    // Held by pointer so that each run gets a new folder; releasing it removes the folder and what
    // is in it.
    std::unique_ptr<QTemporaryDir> folder;
    // Taken when the test object is made, before a case changes the working directory.
    QString startDirectory = QDir::currentPath();
};

void TestDirView::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
}

void TestDirView::cleanup()
{
    // One case makes the temporary folder the working directory, so the process leaves it before
    // it is removed.
    QDir::setCurrent(startDirectory);
    // Entries of an unwritable folder cannot be removed, so the permission comes back before the
    // folder goes. The results are ignored because many cases have no folders of these names.
    setWritable(folder->filePath(QStringLiteral("locked")), true);
    setWritable(folder->filePath(QStringLiteral("open")), true);
    folder.reset();
}

void TestDirView::listsFoldersOnly()
{
    const QString root = folder->path();
    QVERIFY(makeFolders(root, {"a/sub/deep", "b"}));
    // One file at each level: in the root, in a, in a/sub and in a/sub/deep. Folder b stays empty.
    for (const char *file : {"f.txt", "a/g", "a/sub/h.mlt", "a/sub/deep/i"})
        QVERIFY(makeFile(root + u'/' + QLatin1String(file)));

    DirView view;
    DirModel *model = modelOf(view);
    QVERIFY(model);
    // No "." or "..", and no files at any depth.
    QCOMPARE(listedChildren(model, root), QStringList({"a", "b"}));
    QCOMPARE(listedChildren(model, root + "/a"), QStringList({"sub"}));
    QCOMPARE(listedChildren(model, root + "/a/sub"), QStringList({"deep"}));
    // A folder that holds just a file and one that holds nothing, b below, must both come out
    // empty.
    QCOMPARE(listedChildren(model, root + "/a/sub/deep"), QStringList());
    QCOMPARE(listedChildren(model, root + "/b"), QStringList());
}

void TestDirView::oneColumnFromTheTop()
{
    const QString root = folder->path();
    QVERIFY(makeFolders(root, {"a/sub"}));
    DirView view;
    DirModel *model = modelOf(view);

    // An invalid root index means that the view starts at the top of the model, whose first row is
    // the file system's root.
    QVERIFY(!view.rootIndex().isValid());
    QCOMPARE(model->filePath(model->index(0, 0, QModelIndex())), QDir::rootPath());
    // The header counts hidden sections too, so hiding the other columns would not be enough to
    // pass.
    QCOMPARE(view.header()->count(), 1);
    QCOMPARE(listedChildren(model, root + "/a"), QStringList({"sub"}));
    // A model answers columnCount() for each parent separately, so it is asked at several depths
    // and, below, for the invalid index that stands for the top.
    for (const QString &path : {QDir::rootPath(), root, root + "/a", root + "/a/sub"})
        QCOMPARE(model->columnCount(model->index(path)), 1);
    QCOMPARE(model->columnCount(QModelIndex()), 1);
}

void TestDirView::readOnlyTowardTheFileSystem()
{
    const QString root = folder->path();
    QVERIFY(makeFolders(root, {"a", "b"}));
    QVERIFY(makeFile(root + "/f.txt"));
    DirView view;
    DirModel *model = modelOf(view);
    // Waits until the folder is read, so that the indexes used below belong to rows the model has
    // listed.
    QCOMPARE(listedChildren(model, root), QStringList({"a", "b"}));

    QVERIFY(model->isReadOnly());
    const QModelIndex a = model->index(root + "/a");
    // The flag merely keeps a view from opening an editor; setData(), which would rename the
    // folder, is therefore tried directly as well.
    QVERIFY(!(model->flags(a) & Qt::ItemIsEditable));
    QVERIFY(!model->setData(a, QStringLiteral("renamed")));
    // Files dragged in from elsewhere are neither moved nor copied.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(root + "/f.txt"), QUrl::fromLocalFile(root + "/a")});
    // Row and column -1 mean a drop on the folder b itself. A move is proposed because, if carried
    // out, it would also take the sources away. The result of the call is not looked at, just the
    // state of the disk.
    model->dropMimeData(&files, Qt::MoveAction, -1, -1, model->index(root + "/b"));
    QVERIFY(QFileInfo(root + "/a").isDir());
    QVERIFY(QFileInfo(root + "/f.txt").isFile());
    QCOMPARE(QDir(root + "/b").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// The designs of a drop come from the store handed to the view, never from a save/ folder
// in the working directory.
void TestDirView::readsDesignsOfTheStoreHandedOn()
{
    // Both stores hold a design of the same group, subgroup and name as their first one, so the
    // numbers in the exported file are what tells them apart.
    StoreWriter handedOn;
    handedOn.addDesign("G", "S", "d", {ComponentRecord{1, 1, 2, 3, 4, 99, 5}});
    QVERIFY(handedOn.writeTo(folder->filePath(QStringLiteral("store"))));
    StoreWriter inWorkingDirectory;
    inWorkingDirectory.addDesign("G", "S", "d", {ComponentRecord{1, 9, 9, 9, 9, 9, 9}});
    QVERIFY(inWorkingDirectory.writeTo(folder->filePath(QStringLiteral("save"))));
    QVERIFY(makeFolders(folder->path(), {"target"}));
    // From here on a relative path "save" would lead to the second store.
    QVERIFY(QDir::setCurrent(folder->path()));

    DirView view;
    view.setStore(StoreSnapshot::of(DesignStore(folder->filePath(QStringLiteral("store")))));
    DirModel *model = modelOf(view);
    DragPayload payload;
    // One record at offset 0, which fits either store.
    payload.writeDesign(QStringLiteral("d"), 1, 0);
    const std::unique_ptr<QMimeData> data(payload.toMimeData());
    const QString target = folder->filePath(QStringLiteral("target"));
    QVERIFY(model->dropMimeData(data.get(), Qt::CopyAction, -1, -1, model->index(target)));

    QFile mlt(target + QStringLiteral("/d.mlt"));
    QVERIFY(mlt.open(QIODevice::ReadOnly));
    // The record's 1, 2, 3, 4 and 5 appear as 16-bit numbers, low byte first, and its 99 does not
    // appear. Had the other store been read, "09 00" would stand in their place.
    QCOMPARE(mlt.readAll().toHex(' '),
             QByteArray("00 00 00 00 01 00 02 00 03 00 04 00 01 00 05 00"));
}

// Gives false as soon as a step fails, so that callers can check the whole preparation with one
// QVERIFY.
bool TestDirView::showDropFolders(DirView &view)
{
    const QString root = folder->path();
    if (!makeFolders(root, {"open", "locked"}) || !setWritable(root + "/locked", false))
        return false;
    DirModel *model = modelOf(view);
    // Tall enough to leave free space below the two rows, which the "blank" point needs.
    view.resize(300, 400);
    view.setRootIndex(model->index(root));
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return false;
    // The rows appear after the model has read the folder and the view has laid them out; until
    // then their rectangles are invalid and have no middle to point at.
    return QTest::qWaitFor([&] {
        return view.visualRect(model->index(root + "/open")).isValid()
            && view.visualRect(model->index(root + "/locked")).isValid();
    });
}

// The middle of the row of folder target, or, for "blank", a point below the last row.
QPoint TestDirView::pointAt(DirView &view, const QString &target) const
{
    if (target == u"blank")
        return QPoint(view.viewport()->width() / 2, view.viewport()->height() - 5);
    // visualRect() is in viewport coordinates, the ones the drag events need.
    return view.visualRect(modelOf(view)->index(folder->filePath(target))).center();
}

void TestDirView::dragDecision_data()
{
    QTest::addColumn<QStringList>("formats");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("unprivileged"); // meaningful only for a user other than root

    const QStringList mlt = {"velk/mlt"};
    QTest::newRow("velk/mlt over a writable folder") << mlt << "open"
                                                     << "accepted" << false;
    QTest::newRow("velk/mlt beside other formats")
        << QStringList{"text/plain", "velk/mlt", "text/uri-list"} << "open"
        << "accepted" << false;
    QTest::newRow("velk/empty") << QStringList{"velk/empty"} << "open"
                                << "refused" << false;
    QTest::newRow("a list of files") << QStringList{"text/uri-list"} << "open"
                                     << "refused" << false;
    // Neither name may count as velk/mlt: one differs in case, the other merely begins with it.
    QTest::newRow("format in other letter case") << QStringList{"VELK/MLT", "velk/mlt2"} << "open"
                                                 << "refused" << false;
    QTest::newRow("no formats") << QStringList() << "open"
                                << "refused" << false;
    QTest::newRow("velk/mlt below the last row") << mlt << "blank"
                                                 << "refused" << false;
    // The mode bits do not stop root, so this row is for other users.
    QTest::newRow("velk/mlt over a folder one may not write to") << mlt << "locked"
                                                                 << "refused" << true;
}

void TestDirView::dragDecision()
{
    QFETCH(QStringList, formats);
    QFETCH(QString, target);
    QFETCH(QString, answer);
    QFETCH(bool, unprivileged);

    if (unprivileged && ::getuid() == 0)
        QSKIP(qPrintable(QStringLiteral("root may write to any folder; runs in %1")
                             .arg(QLatin1String(UnprivilegedTest))));
    DropTarget view;
    QVERIFY(showDropFolders(view));
    const QPoint position = pointAt(view, target);
    // Makes sure the point is where the row of the test means it to be; otherwise a refusal at
    // "blank" could come from the wrong place.
    QCOMPARE(view.indexAt(position).isValid(), target != u"blank");

    const std::unique_ptr<QMimeData> data = dragData(formats);
    // The drag comes in first; a catalogue drag is let in, anything else is not.
    QDragEnterEvent enter(position, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                          Qt::NoModifier);
    view.dragEnterEvent(&enter);
    // The target plays no part here: over "blank" and "locked" a velk/mlt drag is let in and then
    // refused by the move.
    QCOMPARE(enter.isAccepted(), formats.contains(QStringLiteral("velk/mlt")));

    QCOMPARE(dragMoveAnswer(view, *data, position), answer);
}

// A drag moving over the tree: each step is a move over a folder ("open", "locked" or
// "blank"), or "lock F" / "unlock F", which changes whether F may be written to.
void TestDirView::dragDecisionFollowsPointer_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<bool>("unprivileged");

    QTest::newRow("writable, blank, writable")
        << QStringList{"open", "blank", "open"} << QStringList{"accepted", "refused", "accepted"}
        << false;
    QTest::newRow("writable, not writable, writable")
        << QStringList{"open", "locked", "open", "locked"}
        << QStringList{"accepted", "refused", "accepted", "refused"} << true;
    // The lock steps give no answer of their own, so five steps have three answers. The pointer
    // stays on one folder, so an answer remembered for that folder would fail here.
    QTest::newRow("folder locked and unlocked under the pointer")
        << QStringList{"open", "lock open", "open", "unlock open", "open"}
        << QStringList{"accepted", "refused", "accepted"} << true;
}

void TestDirView::dragDecisionFollowsPointer()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, answers);
    QFETCH(bool, unprivileged);

    if (unprivileged && ::getuid() == 0)
        QSKIP(qPrintable(QStringLiteral("root may write to any folder; runs in %1")
                             .arg(QLatin1String(UnprivilegedTest))));
    // One view serves all steps, so anything it keeps from an earlier move can affect a later
    // answer.
    DropTarget view;
    QVERIFY(showDropFolders(view));
    const std::unique_ptr<QMimeData> data = dragData({"velk/mlt"});

    QStringList given;
    for (const QString &step : steps) {
        if (step.startsWith(u"lock ") || step.startsWith(u"unlock ")) {
            const QStringList words = step.split(u' ');
            // "lock open" splits into "lock" and "open" and makes the folder unwritable; the first
            // word "unlock" makes it writable again.
            QVERIFY(setWritable(folder->filePath(words.at(1)), words.at(0) == u"unlock"));
            continue;
        }
        given << dragMoveAnswer(view, *data, pointAt(view, step));
    }
    QCOMPARE(given, answers);
}

// Widgets need a QApplication, which this main function creates. The moc file is included below
// because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestDirView)
#include "tst_dirview.moc"
