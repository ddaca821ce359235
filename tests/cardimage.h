#ifndef CARDIMAGE_H
#define CARDIMAGE_H

// A memory card for the tests that export onto one (see CardImage).

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <sys/mount.h>
#include <unistd.h>

// Whether program ran and exited 0; output gets what it wrote to standard output.
inline bool succeeds(const QString &program, const QStringList &arguments,
                     QString *output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    const bool done = process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    return done;
}

// A memory card's or a shared disk's file system of Windows, exFAT or NTFS, in an image (of 32 MB
// unless told) on a loop device, mounted on a folder by the kernel's driver or the FUSE one (which Debian
// has: exfat-fuse, ntfs-3g). exFAT folds case. Unmounted and let go when it goes, however the
// test ends. Needs root.
struct CardImage
{
    enum class Format { Exfat, Ntfs };

    QString device, mountPoint;

    // Empty when the card is mounted on folder, else why it cannot be.
    QString mount(const QString &image, const QString &folder, Format format = Format::Exfat,
                  qint64 megabytes = 32)
    {
        if (::geteuid() != 0)
            return QStringLiteral("mounting a file system image needs root");
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(megabytes * 1024 * 1024))
            return QStringLiteral("no room for the card's image");
        file.close();
        const bool exfat = format == Format::Exfat;
        if (exfat ? !succeeds(QStringLiteral("mkfs.exfat"), {image})
                  : !succeeds(QStringLiteral("mkntfs"),
                              {QStringLiteral("-F"), QStringLiteral("-Q"), image})) {
            return exfat ? QStringLiteral("no mkfs.exfat (Debian's exfatprogs)")
                         : QStringLiteral("no mkntfs (Debian's ntfs-3g)");
        }
        if (!succeeds(QStringLiteral("losetup"),
                      {QStringLiteral("-f"), QStringLiteral("--show"), image}, &device)) {
            return QStringLiteral("no loop device to be had");
        }
        const QString kernelType = exfat ? QStringLiteral("exfat") : QStringLiteral("ntfs3");
        const QString fuse = exfat ? QStringLiteral("mount.exfat-fuse") : QStringLiteral("ntfs-3g");
        if (!succeeds(QStringLiteral("mount"), {QStringLiteral("-t"), kernelType, device, folder})
            && !succeeds(fuse, {device, folder})) {
            return QStringLiteral("%1 cannot be mounted here (no kernel driver, no FUSE or no %2)")
                .arg(exfat ? QStringLiteral("exFAT") : QStringLiteral("NTFS"), fuse);
        }
        mountPoint = folder;
        return QString();
    }

    ~CardImage()
    {
        if (!mountPoint.isEmpty())
            ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH);
        if (!device.isEmpty())
            QProcess::execute(QStringLiteral("losetup"), {QStringLiteral("-d"), device});
    }
};

#endif
