#ifndef EXFATCARD_H
#define EXFATCARD_H

// A memory card for the tests that export onto one (see ExfatCard).

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <sys/mount.h>
#include <unistd.h>

// Whether program ran and exited 0; output gets what it wrote to standard output.
inline bool succeeds(const QString &program, const QStringList &arguments, QString *output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    const bool done = process.waitForFinished(30000)
        && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    return done;
}

// A memory card's file system, exFAT, in an image of 32 MB on a loop device, mounted on a
// folder by the kernel's exFAT or the FUSE one (which Debian has): a file system that folds
// case. Unmounted and let go when it goes, however the test ends. Needs root.
struct ExfatCard
{
    QString device, mountPoint;

    // Empty when the card is mounted on folder, else why it cannot be.
    QString mount(const QString &image, const QString &folder)
    {
        if (::geteuid() != 0)
            return QStringLiteral("mounting a file system image needs root");
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(32 * 1024 * 1024))
            return QStringLiteral("no room for the card's image");
        file.close();
        if (!succeeds(QStringLiteral("mkfs.exfat"), {image}))
            return QStringLiteral("no mkfs.exfat (Debian's exfatprogs)");
        if (!succeeds(QStringLiteral("losetup"),
                      {QStringLiteral("-f"), QStringLiteral("--show"), image}, &device)) {
            return QStringLiteral("no loop device to be had");
        }
        if (!succeeds(QStringLiteral("mount"),
                      {QStringLiteral("-t"), QStringLiteral("exfat"), device, folder})
            && !succeeds(QStringLiteral("mount.exfat-fuse"), {device, folder})) {
            return QStringLiteral("exFAT cannot be mounted here (no kernel exFAT, no FUSE or no "
                                  "exfat-fuse)");
        }
        mountPoint = folder;
        return QString();
    }

    ~ExfatCard()
    {
        if (!mountPoint.isEmpty())
            ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH);
        if (!device.isEmpty())
            QProcess::execute(QStringLiteral("losetup"), {QStringLiteral("-d"), device});
    }
};

#endif
