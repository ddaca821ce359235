// velk-screenshot: shows the tool's window on the store in save/ beside this executable, with
// every catalogue group unfolded and the folder tree open down to the home folder, and writes a
// picture of it, frame included when a window manager draws one.
//
//   velk-screenshot OUTPUT.png [--framed]
//
// --framed waits until the window manager has framed the window. tools/screenshot runs this
// under an X server of its own.

#include "dirview.h"
#include "mainwindow.h"
#include "velkview.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileSystemModel>
#include <QPixmap>
#include <QScreen>
#include <QThread>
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

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty() || arguments.size() > 2
        || (arguments.size() == 2 && arguments.at(1) != QLatin1String("--framed"))) {
        std::fprintf(stderr, "usage: velk-screenshot OUTPUT.png [--framed]\n");
        return 2;
    }
    const QString output = arguments.at(0);
    const bool framed = arguments.size() == 2;

    MainWindow window;
    // Room for the demo catalogue with every group unfolded.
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

    // Paints now, so that the X server holds the finished window when the screen is read.
    processEventsUntil([] { return false; }, 300);
    window.repaint();
    const QRect frame = window.frameGeometry();
    const QPixmap picture = window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(),
                                                        frame.height());
    if (picture.isNull() || !picture.save(output, "PNG")) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(output));
        return 1;
    }
    return 0;
}
