#ifndef FILEMANAGER_H
#define FILEMANAGER_H

#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A file manager from Debian (pcmanfm, Thunar), as a program of its own on one folder. It gets
// a home and a runtime folder of its own and no session bus, so that it starts no helper daemons
// (the virtual file system's, accessibility's, settings') that would outlive it, and uses the
// local file system directly. It is stopped with this object.
class FileManager
{
public:
    FileManager(const QString &program, const QString &windowClass, const QString &folder);
    ~FileManager();
    FileManager(const FileManager &) = delete;
    FileManager &operator=(const FileManager &) = delete;

    // Why the program is not running, or empty.
    QString problem() const;

    // Waits until the program shows its window, then places it at geometry (there is no window
    // manager to do so) and returns where the window is now; an empty rectangle when it does not
    // get there.
    QRect showWindowAt(const QRect &geometry);
    // Gives the keyboard to the window showWindowAt placed, as a window manager would on a click;
    // false when the server does not report it focused.
    bool focusWindow();

private:
    static QString xdotool(const QStringList &arguments);
    static QRect geometryOf(const QString &window);

    const QString windowClass;
    QString window; // the X window's id, once shown
    QTemporaryDir home;
    QTemporaryDir runtime;
    QProcess process;
};

#endif
