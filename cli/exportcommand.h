#ifndef EXPORTCOMMAND_H
#define EXPORTCOMMAND_H

#include "archivecommand.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class ExportJob;

// velk-export: the catalogue of a store, listed, or exported without a window, exactly as a
// drop of the same items on the same folder exports them.
//
//   velk-export [--store FOLDER] list [--json]
//   velk-export [--store FOLDER] export --to FOLDER ITEM...
//   velk-export [--store FOLDER] export --to FOLDER --all
//   velk-export [--store FOLDER] export --archive FILE (ITEM... | --all)   (see ArchiveCommand)
//
// Exit status: 0 when everything was exported, 1 when anything failed (each failure on
// standard error with its reason; also when the store changed during the export), 2 for a usage error, a store that cannot be read, a --to
// folder that cannot be written or an item that matches nothing (then nothing is written),
// and 128 + the signal's number when SIGINT or SIGTERM cancelled the export. list exits 0
// when the whole listing was written, and 2 for a store that cannot be read or a listing that
// could not be written to standard output (told on standard error). --json writes offsets as
// exact integers.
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
    int list(const QString &storeFolder, bool json);
    int exportItems(const QString &storeFolder, const QString &toFolder, const QStringList &items,
                    bool all, bool quiet, bool toArchive);

    QPointer<ExportJob> job;
    ArchiveCommand archiveCommand;
    int interruption = 0;
};

#endif
