// velk-screenshot-filemanager: the README's picture of a drag into a file manager. Shows the
// tool's window on the store in save/ beside this executable and Debian's pcmanfm beside it on
// an empty folder, drags a group and a design from the catalogue into pcmanfm with the X
// server's pointer (XTest), waits until pcmanfm shows what it copied, and writes a picture of
// both windows.
//
//   velk-screenshot-filemanager OUTPUT.png FOLDER
//
// FOLDER is the empty folder pcmanfm shows. tools/screenshot-filemanager runs this under an X
// server of its own.

#include "mainwindow.h"
#include "pointerscript.h"
#include "velkview.h"
#include "xtestinput.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTreeWidgetItemIterator>

#include <cstdio>
#include <functional>

namespace {

bool processEventsUntil(const std::function<bool()> &condition, int timeout)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeout)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QString xdotool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    tool.waitForFinished(10000);
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

QTreeWidgetItem *itemNamed(VELKView *view, const QString &name)
{
    for (QTreeWidgetItemIterator it(view); *it; ++it) {
        if ((*it)->text(0) == name)
            return *it;
    }
    return nullptr;
}

QPoint spotOf(VELKView *view, QTreeWidgetItem *item)
{
    const QRect rect = view->visualItemRect(item);
    return view->viewport()->mapToGlobal(QPoint(rect.left() + 24, rect.center().y()));
}

// Selects first and second (with Ctrl), drags them from first to target in steps, lets go
// there once the target has had the files for a moment, and waits until the copy named
// arrived is there.
void scriptDrag(PointerScript &script, VELKView *view, QTreeWidgetItem *first,
                QTreeWidgetItem *second, QPoint target, const QString &arrived)
{
    script.moveTo([=] { return view->window()->mapToGlobal(QPoint(4, 4)); });
    script.click();
    script.moveTo([=] { return spotOf(view, first); });
    script.click();
    script.pressKey(XTestInput::Key::Control);
    script.moveTo([=] { return spotOf(view, second); });
    script.click();
    script.releaseKey(XTestInput::Key::Control);
    script.moveTo([=] { return spotOf(view, first); });
    script.pressButton();
    script.glideTo([=] { return spotOf(view, first) + QPoint(30, 0); }, 6);
    script.waitUntil([=] { return view->findChild<QDrag *>() != nullptr; },
                     QStringLiteral("a drag begins"));
    script.glideTo([=] { return target; }, 20);
    auto ticks = std::make_shared<int>(0);
    script.releaseWhen([=] { return target; }, [=] { return ++*ticks > 100; },
                       QStringLiteral("a moment"));
    script.waitUntil([=] { return QFileInfo::exists(arrived); },
                     QStringLiteral("%1 arrives").arg(arrived));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: velk-screenshot-filemanager OUTPUT.png FOLDER\n");
        return 2;
    }
    const QString output = arguments.at(0);
    const QString folder = arguments.at(1);
    XTestInput input;
    if (!input.problem().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(input.problem()));
        return 1;
    }

    MainWindow window;
    window.resize(560, 520);
    window.show();
    processEventsUntil([&] { return window.frameGeometry() != window.geometry(); }, 2000);
    window.move(0, 0); // the frame's corner, with a window manager
    auto *velkView = window.findChild<VELKView *>(QStringLiteral("velkView"));
    velkView->expandAll();

    // pcmanfm without a session bus, so that it starts no helper daemons.
    QProcess fileManager;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    environment.insert(QStringLiteral("GIO_USE_VFS"), QStringLiteral("local"));
    environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    fileManager.setProcessEnvironment(environment);
    fileManager.setStandardOutputFile(QProcess::nullDevice());
    fileManager.setStandardErrorFile(QProcess::nullDevice());
    fileManager.start(QStringLiteral("pcmanfm"), {folder});
    QString fileManagerWindow;
    if (!processEventsUntil(
            [&] {
                fileManagerWindow = xdotool({"search", "--onlyvisible", "--class", "pcmanfm"})
                                        .section(QLatin1Char('\n'), 0, 0);
                return !fileManagerWindow.isEmpty();
            },
            20000)) {
        std::fprintf(stderr, "pcmanfm shows no window\n");
        return 1;
    }
    const QRect placed(window.frameGeometry().right() + 12, window.geometry().top(), 520,
                       window.height());
    xdotool({"windowmove", fileManagerWindow, QString::number(placed.x()),
             QString::number(placed.y()), "windowsize", fileManagerWindow,
             QString::number(placed.width()), QString::number(placed.height())});
    processEventsUntil([] { return false; }, 1500);

    PointerScript script(input);
    const QPoint blank = placed.topLeft() + QPoint(placed.width() * 2 / 3, placed.height() * 2 / 3);
    // The design's file is copied last.
    scriptDrag(script, velkView, itemNamed(velkView, QStringLiteral("Kitchens")),
               itemNamed(velkView, QStringLiteral("Attic study")), blank,
               folder + QStringLiteral("/Attic study.mlt"));
    script.moveTo([=] { return blank + QPoint(0, 140); });
    script.start();
    processEventsUntil([&] { return script.isFinished(); }, 60000);
    if (!script.failure().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(script.failure()));
        return 1;
    }
    processEventsUntil([] { return false; }, 1500); // pcmanfm shows the new icons

    // The file manager's frame, when a window manager draws one, reaches below its window.
    const QRect both = window.frameGeometry().united(placed.adjusted(0, 0, 8, 40));
    const QPixmap picture = window.screen()->grabWindow(0, both.x(), both.y(), both.width(),
                                                        both.height());
    fileManager.terminate();
    fileManager.waitForFinished(5000);
    if (picture.isNull() || !picture.save(output, "PNG")) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(output));
        return 1;
    }
    return 0;
}
