#ifndef ARCHIVECOMMAND_H
#define ARCHIVECOMMAND_H

#include "storesnapshot.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class ArchiveExportJob;

// velk-export export --archive FILE: the items exported into one archive (ArchiveExportJob)
// instead of a folder, "-" a tar on standard output, with the folder export's progress on a
// terminal, failures on standard error and exit statuses: 0 when everything is in the archive,
// 1 when anything failed (no archive is left when the archive itself could not be written),
// 2 for a name that is no archive's or a folder that cannot take it (then nothing is written),
// and 128 + the signal's number when SIGINT or SIGTERM cancelled it (no archive is left; on
// standard output, the archive stops without its end).
class ArchiveCommand : public QObject
{
    Q_OBJECT

public:
    // Why name cannot be an archive's, for a usage error; empty when it can.
    static QString refusal(const QString &name);

    // Exports payload, read from store, into the archive name; returns the exit status.
    // interruption: the signal that came before, or 0.
    int run(const StoreSnapshot &store, const QByteArray &payload, const QString &name, bool quiet,
            int interruption);
    // Cancels the running export; run() then returns 128 + signal.
    void interrupt(int signal);

private:
    QPointer<ArchiveExportJob> job;
    int interruption = 0;
};

#endif
