#include "designstore.h"
#include "dirview.h"
#include "dragpayload.h"
#include "exportrunner.h"
#include "foldertree.h"
#include "storewriter.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QDropEvent>
#include <QFile>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// The fixture store, which the view is handed as the window hands it its store.
QString storeFolder()
{
    static const QTemporaryDir folder;
    return folder.path();
}

const ComponentRecord designRecord{1, 1, 2, 3, 4, 0, 5};

QByteArray mltOfDesign()
{
    return QByteArray::fromHex("00000000 0100 0200 0300 0400 0100 0500");
}

QByteArray payloadOf(const QList<QPair<QString, qint64>> &designs)
{
    DragPayload payload;
    for (const auto &[name, offset] : designs)
        payload.writeDesign(name, 1, offset);
    const std::unique_ptr<QMimeData> data(payload.toMimeData());
    return data->data(DragPayload::mimeType);
}

// Files and folders below root, as sorted relative paths; a folder ends in "/".
QStringList pathsUnder(const QString &root)
{
    return FolderTree::linesOf(root, FolderTree::Files::PathsOnly);
}

enum class RowSpot { Middle, UpperEdge, LowerEdge };

} // namespace

Q_DECLARE_METATYPE(RowSpot)

class TestDirViewDrop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void dropLandsInTheRowsFolder_data();
    void dropLandsInTheRowsFolder();
    void failedDropWarnsOnce_data();
    void failedDropWarnsOnce();

private:
    // Shows the folders a, b and c of the temporary folder in the view; returns b's index once
    // the view has laid out its row.
    QModelIndex showFolders();
    // A drag carrying payload entering the view at pos, moving there and dropping there.
    bool dragAndDrop(const QByteArray &payload, const QPoint &pos, Qt::DropAction proposed,
                     Qt::DropAction *endedWith = nullptr);

    qint64 designOffset = 0;
    std::unique_ptr<QTemporaryDir> folders;
    std::unique_ptr<QWidget> window;
    DirView *view = nullptr;
};

void TestDirViewDrop::initTestCase()
{
    StoreWriter writer;
    writer.appendData(QByteArray(100, '\x7f'));
    designOffset = writer.addDesign("G", "S", "D", {designRecord});
    QVERIFY(writer.writeTo(storeFolder()));
}

void TestDirViewDrop::cleanupTestCase()
{
    QDir(storeFolder()).removeRecursively();
}

void TestDirViewDrop::init()
{
    folders = std::make_unique<QTemporaryDir>();
    QVERIFY(folders->isValid());
    for (const char *name : {"a", "b", "c"})
        QVERIFY(QDir(folders->path()).mkdir(QLatin1String(name)));

    window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(window.get());
    view = new DirView(window.get());
    view->setStore(StoreSnapshot::of(DesignStore(storeFolder())));
    view->setExportRunner(new ExportRunner(window.get()));
    layout->addWidget(view);
    window->resize(640, 480);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void TestDirViewDrop::cleanup()
{
    window.reset();
    folders.reset();
}

QModelIndex TestDirViewDrop::showFolders()
{
    auto *model = qobject_cast<QFileSystemModel *>(view->QTreeView::model());
    if (!model)
        return {};
    const QString path = folders->filePath(QStringLiteral("b"));
    // The model lists folders as it learns of them and sorts them later, moving rows: until the
    // rows are there and b's row shows where the view puts it, bring b into view again.
    QModelIndex b;
    auto bIsShown = [&] {
        b = model->index(path);
        view->scrollTo(b); // expands every folder above it
        view->expand(model->index(folders->path()));
        const QRect row = view->visualRect(b);
        return model->rowCount(model->index(folders->path())) == 3
            && view->viewport()->rect().contains(row) && view->indexAt(row.center()) == b;
    };
    [&] { QTRY_VERIFY(bIsShown()); }(); // QTRY_VERIFY returns nothing when it fails
    return QTest::currentTestFailed() ? QModelIndex() : b;
}

bool TestDirViewDrop::dragAndDrop(const QByteArray &payload, const QPoint &pos,
                                  Qt::DropAction proposed, Qt::DropAction *endedWith)
{
    QMimeData data;
    data.setData(DragPayload::mimeType, payload);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    const Qt::KeyboardModifiers modifiers = proposed == Qt::MoveAction ? Qt::ShiftModifier
                                                                       : Qt::NoModifier;

    QDragEnterEvent enter(pos, actions, &data, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(view->viewport(), &enter);
    QDragMoveEvent move(pos, actions, &data, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(view->viewport(), &move);
    QDropEvent drop(pos, actions, &data, Qt::LeftButton, modifiers);
    drop.setDropAction(proposed);
    if (drop.dropAction() != proposed)
        return false;
    QCoreApplication::sendEvent(view->viewport(), &drop);
    if (endedWith)
        *endedWith = drop.dropAction();
    return enter.isAccepted() && move.isAccepted() && drop.isAccepted();
}

void TestDirViewDrop::dropLandsInTheRowsFolder_data()
{
    QTest::addColumn<RowSpot>("spot");
    QTest::addColumn<Qt::DropAction>("proposed");
    QTest::newRow("middle") << RowSpot::Middle << Qt::CopyAction;
    QTest::newRow("upper edge") << RowSpot::UpperEdge << Qt::CopyAction;
    QTest::newRow("lower edge") << RowSpot::LowerEdge << Qt::CopyAction;
    QTest::newRow("middle, proposing a move") << RowSpot::Middle << Qt::MoveAction;
}

// Wherever in a folder's row the drag is released, the files land in that folder, and the drop
// ends as a copy so that the catalogue keeps what was dragged.
void TestDirViewDrop::dropLandsInTheRowsFolder()
{
    QFETCH(RowSpot, spot);
    QFETCH(Qt::DropAction, proposed);

    const QModelIndex b = showFolders();
    QVERIFY(b.isValid());
    const QRect row = view->visualRect(b);
    const QPoint pos = spot == RowSpot::Middle ? row.center()
        : spot == RowSpot::UpperEdge           ? QPoint(row.center().x(), row.top() + 1)
                                               : QPoint(row.center().x(), row.bottom() - 1);
    QCOMPARE(view->indexAt(pos), b);

    Qt::DropAction endedWith = Qt::IgnoreAction;
    QVERIFY(dragAndDrop(payloadOf({{"D", designOffset}}), pos, proposed, &endedWith));
    QCOMPARE(endedWith, Qt::CopyAction);
    QCOMPARE(pathsUnder(folders->path()), (QStringList{"a/", "b/", "b/D.mlt", "c/"}));
    QFile mlt(folders->filePath(QStringLiteral("b/D.mlt")));
    QVERIFY(mlt.open(QIODevice::ReadOnly));
    QCOMPARE(mlt.readAll().toHex(' '), mltOfDesign().toHex(' '));
    QVERIFY(window->findChildren<QMessageBox *>().isEmpty());
}

void TestDirViewDrop::failedDropWarnsOnce_data()
{
    QTest::addColumn<QStringList>("failing");
    QTest::addColumn<QStringList>("listed"); // the warning's lines after its first

    QTest::newRow("one") << QStringList{"Lost"} << QStringList{"Lost"};
    const QStringList five = {"N1", "N2", "N3", "N4", "N5"};
    QTest::newRow("five") << five << five;
    QTest::newRow("seven") << five + QStringList{"N6", "N7"} << five + QStringList{"and 2 more."};
}

// A drop that could not export everything shows one warning, which does not block, names the
// first five designs that failed and counts the rest; the other designs are still written.
void TestDirViewDrop::failedDropWarnsOnce()
{
    QFETCH(QStringList, failing);
    QFETCH(QStringList, listed);

    QList<QPair<QString, qint64>> designs = {{"D", designOffset}};
    for (const QString &name : failing)
        designs.append({name, -24});
    const QModelIndex b = showFolders();
    QVERIFY(b.isValid());
    QVERIFY(dragAndDrop(payloadOf(designs), view->visualRect(b).center(), Qt::CopyAction));

    QCOMPARE(pathsUnder(folders->path()), (QStringList{"a/", "b/", "b/D.mlt", "c/"}));
    const QList<QMessageBox *> boxes = window->findChildren<QMessageBox *>();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0]->icon(), QMessageBox::Warning);
    QCOMPARE(boxes[0]->text().split(QLatin1Char('\n')).mid(1), listed);
    boxes[0]->close();
    QTRY_VERIFY(window->findChildren<QMessageBox *>().isEmpty());
}

QTEST_MAIN(TestDirViewDrop)
#include "tst_dirviewdrop.moc"
