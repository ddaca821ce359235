#ifndef FILEMANAGER_H
#define FILEMANAGER_H

// The real file managers from Debian that the end-to-end tests drag and paste into, each run as
// a program of its own (FileManager) as its kind says (FileManagerKind).

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <unistd.h>

// How a file manager of the matrix is started and found, and how it takes a drop.
struct FileManagerKind
{
    const char *name;
    QStringList command; // the folder it shows follows, except for a desktop
    const char *windowClass;
    // A desktop shows the Desktop folder of its home, across the whole screen.
    bool desktop = false;
    // A file manager that asks for the dragged files only once they are dropped, rather than
    // while the pointer moves over its window.
    bool asksOnDrop = false;
    // For a file manager that asks what to do with a drop, in a menu of its own: the keys that
    // choose a copy there.
    QStringList copyKeys = {};
};

inline const QList<FileManagerKind> fileManagerKinds = {
    {"pcmanfm", {"pcmanfm"}, "pcmanfm"},
    {"thunar", {"thunar"}, "thunar"},
    {"nautilus", {"nautilus", "--new-window"}, "org.gnome.Nautilus"},
    {"dolphin", {"dolphin", "--new-window"}, "dolphin", false, false, {"c"}},
    {"caja", {"caja", "--no-desktop"}, "caja"},
    {"nemo", {"nemo", "--no-desktop"}, "nemo"},
    {"pcmanfm-qt", {"pcmanfm-qt"}, "pcmanfm-qt", false, true, {"Down", "Return"}},
    {"pcmanfm desktop", {"pcmanfm", "--desktop"}, "pcmanfm", true},
};

inline const FileManagerKind *fileManagerKind(const QString &name)
{
    for (const FileManagerKind &kind : fileManagerKinds) {
        if (name == QLatin1String(kind.name))
            return &kind;
    }
    return nullptr;
}

// A file manager from Debian, as a program of its own on one folder (a desktop on its home's
// Desktop folder). It gets a home, XDG folders, a runtime folder and a session bus of its own
// (dbus-run-session), in a process group of its own, so that whatever it starts on that bus
// goes with it; it uses the local file system directly. The whole group is stopped with this
// object.
class FileManager
{
public:
    FileManager(const FileManagerKind &kind, const QString &folder)
        : kind(kind)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"QT_QPA_PLATFORM", "SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS",
                                 "XDG_CONFIG_DIRS", "XDG_DATA_DIRS"}) {
            environment.remove(QString::fromLatin1(name));
        }
        const QString home = this->home.path();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("XDG_STATE_HOME"),
                           home + QStringLiteral("/.local/state"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("GIO_USE_VFS"), QStringLiteral("local"));
        environment.insert(QStringLiteral("GIO_USE_VOLUME_MONITOR"), QStringLiteral("unix"));
        environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
        environment.insert(QStringLiteral("GTK_USE_PORTAL"), QStringLiteral("0"));
        environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
        environment.insert(QStringLiteral("GTK_A11Y"), QStringLiteral("none"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setChildProcessModifier([] { ::setsid(); });
        QStringList arguments = QStringList{QStringLiteral("--config-file=") + busConfig(),
                                            QStringLiteral("--")}
            + kind.command;
        if (kind.desktop)
            QDir().mkpath(desktopFolder());
        else
            arguments.append(folder);
        process.start(QStringLiteral("dbus-run-session"), arguments);
        process.waitForStarted(10000);
    }

    ~FileManager()
    {
        const qint64 group = process.processId();
        if (group > 0) {
            ::kill(-pid_t(group), SIGTERM);
            if (!process.waitForFinished(5000))
                ::kill(-pid_t(group), SIGKILL);
            // What the bus started may outlive the bus by a moment.
            ::kill(-pid_t(group), SIGKILL);
        }
        process.waitForFinished(5000);
    }

    QString problem() const
    {
        return process.state() == QProcess::NotRunning ? process.errorString() : QString();
    }

    // The folder a desktop shows.
    QString desktopFolder() const { return home.path() + QStringLiteral("/Desktop"); }

    // Waits until the program shows its window, then places it at geometry (there is no window
    // manager to do so) and returns where the window is now; an empty rectangle when it does not
    // get there. A desktop stays across the screen.
    QRect showWindowAt(const QRect &geometry)
    {
        const QSize screen = QGuiApplication::primaryScreen()->size();
        const auto found = [&] {
            window.clear();
            for (const QString &shown : visibleWindows()) {
                if (!kind.desktop || geometryOf(shown).size() == screen) {
                    window = shown;
                    break;
                }
            }
            return !window.isEmpty() || process.state() == QProcess::NotRunning;
        };
        if (!QTest::qWaitFor(found, 30000) || window.isEmpty())
            return {};
        if (kind.desktop)
            return geometryOf(window);
        xdotool({"windowmove", window, QString::number(geometry.x()), QString::number(geometry.y()),
                 "windowsize", window, QString::number(geometry.width()),
                 QString::number(geometry.height())});
        QRect placed;
        if (!QTest::qWaitFor([&] { return (placed = geometryOf(window)) == geometry; }, 10000))
            qWarning() << "the window stays at" << placed;
        return placed;
    }

    // The program's visible windows other than its main one, such as a menu it shows.
    QStringList otherWindows() const
    {
        QStringList windows = visibleWindows();
        windows.removeAll(window);
        return windows;
    }

    // Gives the keyboard to the window showWindowAt placed, as a window manager would on a click;
    // false when the server does not report it focused.
    bool focusWindow()
    {
        if (window.isEmpty())
            return false;
        xdotool({"windowfocus", window});
        return QTest::qWaitFor([&] { return xdotool({"getwindowfocus"}).trimmed() == window; },
                               10000);
    }

private:
    QStringList visibleWindows() const
    {
        return xdotool({"search", "--onlyvisible", "--class", kind.windowClass})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // A session bus that starts no services: no indexer, no virtual file system daemon, nothing
    // that would outlive the file manager or load the machine.
    QString busConfig() const
    {
        const QString path = runtime.path() + QStringLiteral("/session.conf");
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(
                "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/"
                "busconfig.dtd\">\n<busconfig><type>session</type>"
                "<listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
                "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                "<allow eavesdrop=\"true\"/>"
                "<allow own=\"*\"/></policy></busconfig>\n");
        }
        return path;
    }

    static QString xdotool(const QStringList &arguments)
    {
        QProcess tool;
        tool.start(QStringLiteral("xdotool"), arguments);
        tool.waitForFinished(10000);
        return QString::fromLocal8Bit(tool.readAllStandardOutput());
    }

    static QRect geometryOf(const QString &window)
    {
        const QString shell = xdotool({"getwindowgeometry", "--shell", window});
        const auto value = [&](const char *name) {
            const QRegularExpression line(QStringLiteral("^%1=(\\d+)$").arg(QLatin1String(name)),
                                          QRegularExpression::MultilineOption);
            return line.match(shell).captured(1).toInt();
        };
        return QRect(value("X"), value("Y"), value("WIDTH"), value("HEIGHT"));
    }

    const FileManagerKind &kind;
    QTemporaryDir home;
    QTemporaryDir runtime;
    QProcess process;
    QString window;
};

#endif
