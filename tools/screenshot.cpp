// velk-screenshot: shows the tool's window on the store in save/ beside this executable, with
// every catalogue group unfolded and the folder tree open down to the home folder, and writes a
// picture of it, frame included when a window manager draws one.
//
//   velk-screenshot OUTPUT.png [--framed] [--first-start] [--language=LANGUAGE]
//                  [--context-menu | --find | --existing-files]
//
// --framed waits until the window manager has framed the window. --first-start shows the window
// as a new installation's first start does once the store chooser is cancelled: no store, the
// hint, the first size. --language=de shows it in that language (the tool's and Qt's
// translations), as under LANG=de_DE.UTF-8. --context-menu shows the catalogue's context menu
// on a selected subgroup, --find the find field with a search typed and its first match
// selected, --existing-files the question before an export over a file with other content
// (answered Cancel once the picture is taken: nothing is written). tools/screenshot runs this
// under an X server of its own.

#include "catalogueactions.h"
#include "designstore.h"
#include "dirview.h"
#include "mainwindow.h"
#include "translations.h"
#include "velkview.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <functional>

namespace {

// Turns the event loop until condition holds or timeout ms have passed.
bool processEventsUntil(const std::function<bool()> &condition, int timeout)
{
    QDeadlineTimer deadline(timeout);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

int usage()
{
    std::fprintf(stderr,
                 "usage: velk-screenshot OUTPUT.png [--framed] [--first-start] "
                 "[--language=LANGUAGE] [--context-menu | --find | --existing-files]\n");
    return 2;
}

// What the picture shows beside the window.
enum class Scene { Window, ContextMenu, Find, ExistingFiles };

// The catalogue's item of that name, selected and made current.
void selectItem(VELKView &catalogue, const QString &name)
{
    const QList<QTreeWidgetItem *> found =
        catalogue.findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty())
        return;
    catalogue.clearSelection();
    catalogue.setCurrentItem(found.first());
    found.first()->setSelected(true);
}

// The catalogue's action whose shortcut is keys.
QAction *actionOf(const QWidget &catalogue, const QKeySequence &keys)
{
    for (QAction *action : catalogue.actions()) {
        if (action->shortcut() == keys)
            return action;
    }
    return nullptr;
}

void press(QWidget *widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString output = arguments.isEmpty() ? QString() : arguments.takeFirst();
    bool framed = false;
    bool firstStart = false;
    Scene scene = Scene::Window;
    QString language;
    for (const QString &argument : std::as_const(arguments)) {
        if (argument == QLatin1String("--framed"))
            framed = true;
        else if (argument == QLatin1String("--first-start"))
            firstStart = true;
        else if (argument == QLatin1String("--context-menu"))
            scene = Scene::ContextMenu;
        else if (argument == QLatin1String("--find"))
            scene = Scene::Find;
        else if (argument == QLatin1String("--existing-files"))
            scene = Scene::ExistingFiles;
        else if (argument.startsWith(QLatin1String("--language=")))
            language = argument.mid(int(qstrlen("--language=")));
        else
            return usage();
    }
    if (output.isEmpty() || output.startsWith(QLatin1String("--")))
        return usage();
    if (!language.isEmpty())
        Translations::install(QLocale(language));

    MainWindow window(firstStart ? QString() : DesignStore::defaultFolder());
    // Room for the demo catalogue with every group unfolded; a first start keeps its size.
    if (!firstStart)
        window.resize(760, 540);
    window.show();
    if (!processEventsUntil([&] { return window.windowHandle()->isExposed(); }, 10000)) {
        std::fprintf(stderr, "the window was never shown\n");
        return 1;
    }
    if (framed
        && !processEventsUntil([&] { return window.frameGeometry() != window.geometry(); },
                               10000)) {
        std::fprintf(stderr, "no window manager framed the window\n");
        return 1;
    }

    auto *velkView = window.findChild<VELKView *>(QStringLiteral("velkView"));
    auto *dirView = window.findChild<DirView *>(QStringLiteral("dirView"));
    velkView->expandAll();

    // The folder model reads folders on a thread of its own: wait until each folder from the
    // root down to the home folder lists its subfolders.
    auto *folders = qobject_cast<QFileSystemModel *>(dirView->QTreeView::model());
    QStringList chain;
    for (QDir dir = QDir::home();;) {
        chain.prepend(dir.absolutePath());
        if (dir.isRoot() || !dir.cdUp())
            break;
    }
    for (const QString &path : std::as_const(chain)) {
        const QModelIndex folder = folders->index(path);
        dirView->expand(folder);
        const int subfolders = QDir(path).entryList(QDir::AllDirs | QDir::NoDotAndDotDot).size();
        if (!processEventsUntil([&] { return folders->rowCount(folder) >= subfolders; }, 10000))
            std::fprintf(stderr, "the folder tree lists only part of %s\n", qPrintable(path));
    }
    dirView->setCurrentIndex(folders->index(QDir::homePath()));

    // The screen where the window is, pop-ups included, once everything has painted, so that the
    // X server holds the finished picture when it is read.
    bool written = false;
    const auto takePicture = [&] {
        processEventsUntil([] { return false; }, 300);
        window.repaint();
        const QRect frame = window.frameGeometry();
        const QPixmap picture = window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(),
                                                            frame.height());
        written = !picture.isNull() && picture.save(output, "PNG");
    };
    switch (scene) {
    case Scene::Window:
        takePicture();
        break;
    case Scene::ContextMenu:
        selectItem(*velkView, QStringLiteral("Galley"));
        velkView->setFocus();
        press(velkView, Qt::Key_Menu);
        takePicture();
        break;
    case Scene::Find:
        velkView->collapseAll();
        velkView->setFocus();
        if (QAction *find = actionOf(*velkView, QKeySequence::Find))
            find->trigger();
        if (auto *field = window.findChild<QLineEdit *>()) {
            field->setText(QStringLiteral("elegant"));
            press(field, Qt::Key_Return);
        }
        takePicture();
        break;
    case Scene::ExistingFiles: {
        // A file of one of the designs' names, with other content, where they are exported.
        const QString folder = QDir::home().filePath(QStringLiteral("Exported designs"));
        QDir(folder).mkpath(QStringLiteral("Galley"));
        QFile mine(folder + QStringLiteral("/Galley/Compact galley.mlt"));
        if (!mine.open(QIODevice::WriteOnly) || mine.write("my own notes\n") < 0)
            std::fprintf(stderr, "could not write %s\n", qPrintable(mine.fileName()));
        mine.close();
        selectItem(*velkView, QStringLiteral("Galley"));
        // The question blocks its caller: the picture is taken, and the question cancelled,
        // from the event loop it runs.
        QTimer::singleShot(500, [&] {
            takePicture();
            if (auto *question = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                question->reject();
        });
        if (auto *actions = velkView->findChild<CatalogueActions *>())
            actions->exportTo(folder);
        break;
    }
    }
    if (!written) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(output));
        return 1;
    }
    return 0;
}
