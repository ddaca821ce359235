/*
 * Times an export written straight into an archive against an export to a folder followed by a
 * separate archiver. Each run of either side works in a numbered folder of its own, made and
 * synced before the clock starts and removed after it stops. The programs are child processes, and
 * one that does not exit with zero goes to fail(). The two sides are lambdas handed to
 * alternate(), and what it returns is the result.
 */
#include "archivebench.h"

#include "foldertree.h"
#include "report.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <unistd.h>

namespace {

void run(const QString &program, const QStringList &arguments, const QString &folder = {})
{
    // An empty folder leaves the child in this process's current directory.
    QProcess process;
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    // The -1 waits without a time limit. waitForFinished() also returns false for a program that
    // could not be started, so a missing tool ends in the same failure as a bad exit.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        fail(QStringLiteral("%1 %2 failed: %3")
                 .arg(program, arguments.join(QLatin1Char(' ')),
                      QString::fromLocal8Bit(process.readAllStandardError())));
    }
}

// A new empty folder in workFolder, with the disk's earlier writes settled.
QString emptyFolder(const QString &workFolder)
{
    static int number = 0;
    const QString folder = workFolder + QStringLiteral("/archive-run-%1").arg(++number);
    if (!QDir().mkpath(folder))
        fail(QStringLiteral("could not create %1").arg(folder));
    ::sync();
    return folder;
}

} // namespace

QList<ArchivePair> archivePairs()
{
    // The first string is the program and the rest are its arguments. The "." is meant for an
    // archiver started inside the tree, so that the entries' names are relative to it.
    return {
        {QStringLiteral(".tar"), {QStringLiteral("tar"), QStringLiteral("-cf"), "%1", "."}},
        {QStringLiteral(".tar.gz"), {QStringLiteral("tar"), QStringLiteral("-czf"), "%1", "."}},
        {QStringLiteral(".tar.zst"),
         {QStringLiteral("tar"), QStringLiteral("--zstd"), QStringLiteral("-cf"), "%1", "."}},
        {QStringLiteral(".zip"), {QStringLiteral("zip"), QStringLiteral("-qr"), "%1", "."}},
    };
}

Medians measureArchiveExport(const QString &storeFolder, const QString &workFolder,
                             const ArchivePair &pair, int runs)
{
    const QString velkExport = QStringLiteral(VELK_EXPORT);
    auto ours = [&](bool checking) {
        const QString folder = emptyFolder(workFolder);
        const QString archive = folder + QStringLiteral("/designs") + pair.suffix;
        const double time = seconds([&] {
            run(velkExport,
                {QStringLiteral("--store"), storeFolder, QStringLiteral("export"),
                 QStringLiteral("--archive"), archive, QStringLiteral("--all")});
        });
        // The time is already taken here, so the second export, the extraction and the digests add
        // nothing to it.
        if (checking) {
            const QString exported = folder + QStringLiteral("/exported");
            const QString extracted = folder + QStringLiteral("/extracted");
            QDir().mkpath(exported);
            QDir().mkpath(extracted);
            run(velkExport,
                {QStringLiteral("--store"), storeFolder, QStringLiteral("export"),
                 QStringLiteral("--to"), exported, QStringLiteral("--all")});
            run(QStringLiteral("bsdtar"), {QStringLiteral("-xf"), archive}, extracted);
            if (FolderTree::linesOf(extracted, FolderTree::Files::WithDigest)
                != FolderTree::linesOf(exported, FolderTree::Files::WithDigest))
                fail(QStringLiteral("%1 differs from the folder export").arg(archive));
        }
        QDir(folder).removeRecursively();
        return time;
    };
    // The flag is ignored, as this side is not checked. The archive lies beside the tree, not in
    // it, so the archiver does not meet its own output. For ".zip" in archive-run-4, the tool
    // becomes "zip" and its arguments -qr, .../archive-run-4/designs.zip and ".".
    auto floor = [&](bool) {
        const QString folder = emptyFolder(workFolder);
        const QString tree = folder + QStringLiteral("/tree");
        QDir().mkpath(tree);
        const QString archive = folder + QStringLiteral("/designs") + pair.suffix;
        QStringList archiver = pair.archiveOf;
        const QString tool = archiver.takeFirst();
        archiver.replaceInStrings(QStringLiteral("%1"), archive);
        const double time = seconds([&] {
            run(velkExport,
                {QStringLiteral("--store"), storeFolder, QStringLiteral("export"),
                 QStringLiteral("--to"), tree, QStringLiteral("--all")});
            run(tool, archiver, tree);
        });
        QDir(folder).removeRecursively();
        return time;
    };
    return alternate(runs, ours, floor);
}
