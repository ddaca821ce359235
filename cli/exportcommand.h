#ifndef EXPORTCOMMAND_H
#define EXPORTCOMMAND_H

#include "archivecommand.h"
#include "existingfiles.h"

#include <QCommandLineOption>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class ExportJob;
class ItemSelection;

// velk-export: the catalogue of a store, listed, or exported without a window, exactly as a
// drop of the same items on the same folder exports them.
//
//   velk-export [--store FOLDER] list [--json | --null]
//   velk-export [--store FOLDER] export --to FOLDER [--wildcards] [--verbose] ITEM...
//   velk-export [--store FOLDER] export --to FOLDER ... --items-from FILE [--null] [ITEM...]
//   velk-export [--store FOLDER] export --to FOLDER [--verbose] --all
//   velk-export [--store FOLDER] export --archive FILE (ITEM... | --all)   (see ArchiveCommand)
//
// list prints each item's path with every name escaped (CataloguePath), so that each line
// given back as an ITEM exports exactly that item; --json gives the names exact and each
// item's "path" as list prints it; --null separates raw paths ("\" and "/" alone escaped) by
// NUL bytes. export takes the ITEMs (ItemSelection), those read from --items-from (ItemList)
// where the option stands among them, and makes --to with its parents where it is missing
// (TargetFolder). Standard output stays silent unless --verbose asks for each file written.
//
// export --existing=replace|skip|keep|error says what becomes of a file that is there already
// with other content (ExistingFiles; replace by default); --dry-run (-n) writes nothing and
// makes no folder, and prints the path beneath --to of every folder (ending in "/") and file
// that the export would make, in the order it would make them, escaped as list escapes names.
//
// Exit status: 0 when everything was exported, 1 when anything failed (each failure on
// standard error with its catalogue path, its file's path and its reason; also when the store
// changed during the export), 2 for a usage error (-v, which is --version, with a command
// among them), a store that cannot be read, a --to that is not a folder or cannot be made or
// written, or an item that matches nothing (then nothing is written), and 128 + the signal's
// number when SIGINT or SIGTERM cancelled the export. list exits 0 when the whole listing was
// written, and 2 for a store that cannot be read or a listing that could not be written to
// standard output (told on standard error). --json writes offsets as exact integers.
class ExportCommand : public QObject
{
    Q_OBJECT

public:
    // Succeeded: the export, listing or help was written whole.
    enum ExitStatus { Succeeded = 0, Failed = 1, UsageError = 2 };

    int run(const QStringList &arguments);
    // Cancels a running export, as the window's Cancel does; run() then returns 128 + signal.
    void interrupt(int signal);

private:
    enum class ListForm { Lines, Json, Nul };

    // What export is asked to do, beyond the store.
    struct ExportOptions
    {
        QString toFolder;
        QStringList items; // the ITEMs with those of --items-from, in the order given
        bool all = false;
        bool wildcards = false;
        bool quiet = false;
        bool verbose = false;
        ExistingFiles existing = ExistingFiles::Replace;
        bool dryRun = false;
        bool toArchive = false; // toFolder names an archive to write (ArchiveCommand)
    };

    int list(const QString &storeFolder, ListForm form);
    int exportItems(const QString &storeFolder, const ExportOptions &options);
    // The command line's ITEMs, with the items of each --items-from file where it stands among
    // them; false when a file cannot be read (told on standard error).
    static bool itemsInOrder(const QStringList &arguments, const QList<QCommandLineOption> &options,
                             const QStringList &positional, bool nul, QStringList &items);

    QPointer<ExportJob> job;
    ArchiveCommand archiveCommand;
    int interruption = 0;
};

#endif
