#include "dirview.h"

#include <QApplication>
#include <QCollator>
#include <QDir>
#include <QFileSystemModel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

QFileSystemModel *modelOf(const DirView &view)
{
    return qobject_cast<QFileSystemModel *>(view.QTreeView::model());
}

bool makeFolders(const QString &root, const QStringList &folders)
{
    for (const QString &folder : folders) {
        if (!QDir(root).mkpath(folder))
            return false;
    }
    return true;
}

// Folders name000 to name(count - 1) inside parent.
QStringList numbered(const QString &parent, const QString &name, int count)
{
    QStringList folders;
    for (int i = 0; i < count; ++i)
        folders << parent + u'/' + name + QString::number(i).rightJustified(3, u'0');
    return folders;
}

// Whether the rows under parent are in the order the model sorts them in: by name, numbers
// by their value, letter case aside.
bool sortedByName(QFileSystemModel *model, const QModelIndex &parent)
{
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QStringList names;
    for (int row = 0; row < model->rowCount(parent); ++row)
        names << model->index(row, 0, parent).data().toString();
    return std::is_sorted(names.cbegin(), names.cend(), [&](const QString &a, const QString &b) {
        return collator.compare(a, b) < 0;
    });
}

} // namespace

// The folder tree's first view: the user's home folder current, unfolded and in view, under
// the root of the file system. main() points HOME at a folder of the test's own before the
// application starts, so that the user's real home is never read.
class TestFirstView : public QObject
{
    Q_OBJECT

public:
    explicit TestFirstView(const QString &testHome)
        : testHome(testHome)
    {
    }

private slots:
    void opensAtHome_data();
    void opensAtHome();

private:
    QString testHome;
};

void TestFirstView::opensAtHome_data()
{
    QTest::addColumn<QString>("home");        // relative to the test's folder, "/" for the root
    QTest::addColumn<QStringList>("folders"); // made first, relative to the test's folder

    // Far more rows above home than the view has room for: home is in view only if it is
    // scrolled to once the folders above it have been read and sorted.
    QTest::newRow("among many folders") << "crowded/m"
                                        << numbered("crowded", "a", 150)
            + numbered("crowded", "z", 150) + QStringList{"crowded/m/first", "crowded/m/second"};
    QTest::newRow("deep down, with folders at each level")
        << "d1/d2/d3/home"
        << numbered("d1", "c", 40) + numbered("d1/d2", "c", 40) + numbered("d1/d2/d3", "c", 40)
            + QStringList{"d1/d2/d3/home/first"};
    QTest::newRow("the root itself") << "/" << QStringList();
}

void TestFirstView::opensAtHome()
{
    QFETCH(QString, home);
    QFETCH(QStringList, folders);

    QVERIFY(makeFolders(testHome, folders));
    const QString homePath = home == u"/" ? QDir::rootPath() : testHome + u'/' + home;
    qputenv("HOME", QFile::encodeName(homePath));
    QCOMPARE(QDir::homePath(), homePath);

    DirView view;
    QFileSystemModel *model = modelOf(view);
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    view.resize(300, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // Wait until home and every folder above it have been read and their rows sorted.
    QStringList chain;
    for (QDir dir(homePath);;) {
        chain.prepend(dir.absolutePath());
        if (dir.isRoot() || !dir.cdUp())
            break;
    }
    const auto readAndSorted = [&] {
        for (const QString &folder : std::as_const(chain)) {
            const bool read = std::any_of(loaded.cbegin(), loaded.cend(), [&](const auto &call) {
                return call.at(0).toString() == folder;
            });
            if (!read || !sortedByName(model, model->index(folder)))
                return false;
        }
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(readAndSorted(), 20000);

    const QModelIndex homeIndex = model->index(homePath);
    QVERIFY(homeIndex.isValid());
    QCOMPARE(view.currentIndex(), homeIndex);
    QVERIFY(view.isExpanded(homeIndex));
    QVERIFY2(view.viewport()->rect().intersects(view.visualRect(homeIndex)),
             qPrintable(QStringLiteral("home's row %1 is outside the view")
                            .arg(view.visualRect(homeIndex).top())));
    // Unfolded with its subfolders shown, right below it.
    if (model->rowCount(homeIndex) > 0)
        QVERIFY(view.visualRect(model->index(0, 0, homeIndex)).top()
                > view.visualRect(homeIndex).top());
    // The tree still starts at the top of the file system.
    QVERIFY(!view.rootIndex().isValid());
    QCOMPARE(model->filePath(model->index(0, 0, QModelIndex())), QDir::rootPath());
}

int main(int argc, char *argv[])
{
    QTemporaryDir testHome;
    if (!testHome.isValid())
        return 1;
    qputenv("HOME", QFile::encodeName(testHome.path()));
    QApplication application(argc, argv);
    TestFirstView test(testHome.path());
    return QTest::qExec(&test, argc, argv);
}

#include "tst_firstview.moc"
