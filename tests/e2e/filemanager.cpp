/*
 * Runs a file manager as a child process with a home and a runtime folder of its own, and finds,
 * places and focuses its window through the xdotool command. The constructor only starts the
 * program; showWindowAt then waits for a window and keeps its id, without which focusWindow
 * returns false. The destructor ends the process.
 */
#include "filemanager.h"

#include <QDebug>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

FileManager::FileManager(const QString &program, const QString &windowClass, const QString &folder)
    : windowClass(windowClass)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without the XDG folder variables their defaults lie under HOME, which is set below, so
    // settings and caches land in the temporary home.
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                             "QT_QPA_PLATFORM", "SESSION_MANAGER"}) {
        environment.remove(QString::fromLatin1(name));
    }
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    environment.insert(QStringLiteral("GIO_USE_VFS"), QStringLiteral("local"));
    environment.insert(QStringLiteral("GIO_USE_VOLUME_MONITOR"), QStringLiteral("unix"));
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, {folder});
}

FileManager::~FileManager()
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

QString FileManager::problem() const
{
    return process.state() == QProcess::NotRunning ? process.errorString() : QString();
}

QRect FileManager::showWindowAt(const QRect &geometry)
{
    const auto found = [&] {
        window = xdotool({"search", "--onlyvisible", "--class", windowClass})
                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                     .value(0);
        // A program that has ended will show no window, so the wait stops early; the check for an
        // empty id after it tells the two outcomes apart.
        return !window.isEmpty() || process.state() == QProcess::NotRunning;
    };
    if (!QTest::qWaitFor(found, 20000) || window.isEmpty())
        return {};
    xdotool({"windowmove", window, QString::number(geometry.x()), QString::number(geometry.y()),
             "windowsize", window, QString::number(geometry.width()),
             QString::number(geometry.height())});
    QRect placed;
    // The move may take effect after xdotool returns, hence the polling. On a timeout the caller
    // gets the real position and must compare it.
    if (!QTest::qWaitFor([&] { return (placed = geometryOf(window)) == geometry; }, 10000))
        qWarning() << "the window stays at" << placed;
    return placed;
}

bool FileManager::focusWindow()
{
    if (window.isEmpty())
        return false;
    xdotool({"windowfocus", window});
    // The output ends in a newline, while the stored id was split off without one.
    return QTest::qWaitFor([&] { return xdotool({"getwindowfocus"}).trimmed() == window; }, 10000);
}

QString FileManager::xdotool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    tool.waitForFinished(10000);
    return QString::fromLocal8Bit(tool.readAllStandardOutput());
}

QRect FileManager::geometryOf(const QString &window)
{
    const QString shell = xdotool({"getwindowgeometry", "--shell", window});
    const auto value = [&](const char *name) {
        // Multiline mode anchors ^ and $ at each line, so X reads 40 from "X=40" followed by
        // "Y=30". A missing line captures nothing, which becomes 0.
        const QRegularExpression line(QStringLiteral("^%1=(\\d+)$").arg(QLatin1String(name)),
                                      QRegularExpression::MultilineOption);
        return line.match(shell).captured(1).toInt();
    };
    return QRect(value("X"), value("Y"), value("WIDTH"), value("HEIGHT"));
}
