/*
 * Turns velk-export's command line into a listing of the catalogue, an export into a folder or
 * archive, or a dry run, and returns the exit status. run() parses and checks the options, then
 * hands over to list() or exportItems(). exportItems() builds a payload from the design index and
 * gives it to a job, to ArchiveCommand or to the dry run's survey. Results go to standard output,
 * errors and progress to standard error, so a listing can be piped. interrupt() may come before or
 * during an export: it records the signal and cancels what runs, and exportItems() looks at the
 * record before and after the job.
 */
#include "exportcommand.h"

#include "cataloguepath.h"
#include "cataloguepayload.h"
#include "cataloguetree.h"
#include "designstore.h"
#include "dragpayload.h"
#include "entrynames.h"
#include "exportjob.h"
#include "exportpreview.h"
#include "exportsummary.h"
#include "failuredigest.h"
#include "folderopening.h"
#include "itemlist.h"
#include "itemselection.h"
#include "progressline.h"
#include "storefile.h"
#include "storesearch.h"
#include "storesnapshot.h"
#include "systemerror.h"
#include "targetfolder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>

#include <unistd.h>

namespace {

using Node = CatalogueTree::Node;

void printError(const QString &message)
{
    std::fprintf(stderr, "velk-export: %s\n", message.toLocal8Bit().constData());
}

// A listing, or --verbose's list of files, is written only when all of it reaches standard
// output: each write and the last flush are checked, and the first failure is told with its
// reason.
bool outputLost()
{
    // The result is false in every case, so that callers can write "succeeded || outputLost()" and
    // both report the failure and pass it on in one expression.
    printError(ExportCommand::tr("cannot write the listing to standard output: %1")
                   .arg(SystemError::text(errno)));
    return false;
}

bool writeOut(const QByteArray &bytes)
{
    // A short count means a failed write. A full count only means that stdio took the bytes,
    // perhaps into its buffer, so a listing is not known to have arrived until finishOutput() has
    // flushed it. Empty bytes count as written.
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size())
        || outputLost();
}

bool finishOutput()
{
    // fflush() reports only on what was still buffered. ferror() adds a write that failed earlier,
    // since the stream keeps its error flag.
    return (std::fflush(stdout) == 0 && !std::ferror(stdout)) || outputLost();
}

QJsonObject jsonOf(const Node &node, QStringList names)
{
    // names is taken by value: each call extends its own copy, so one child's name never ends up
    // in the path of the next.
    names.append(node.name);
    QJsonObject object{{QStringLiteral("name"), node.name},
                       {QStringLiteral("path"), CataloguePath::join(names)}};
    // The depth, not the node, decides what an item is. At MaxDepth it is a design and gets its
    // record fields in place of an array of children.
    if (names.size() == CataloguePath::MaxDepth) {
        object.insert(QStringLiteral("recordCount"), node.recordCount);
        object.insert(QStringLiteral("offset"), QJsonValue(qint64(node.offset)));
        return object;
    }
    QJsonArray children;
    for (const Node &child : node.children)
        children.append(jsonOf(child, names));
    // A group such as Kitchens has one name here, so its children go under "subgroups"; for
    // Kitchens/Galley there are two, and they go under "designs". The key is written even when the
    // array is empty.
    object.insert(names.size() == 1 ? QStringLiteral("subgroups") : QStringLiteral("designs"),
                  children);
    return object;
}

// Each item's path and then its children's, each path ended by end.
bool listPaths(const Node &node, QStringList names, bool raw, char end)
{
    names.append(node.name);
    const QString path = raw ? CataloguePath::joinRaw(names) : CataloguePath::join(names);
    // Appending end as a single char works for '\0' too, which a C string would lose. The parent
    // is written before its children, and the first failed write stops the whole walk, so the loss
    // is reported once.
    if (!writeOut(path.toUtf8() + end))
        return false;
    for (const Node &child : node.children) {
        if (!listPaths(child, names, raw, end))
            return false;
    }
    return true;
}

// Each failure on standard error, the first ten of each reason and then how many more (every
// one with verbose); with verbose, each file written or skipped on standard output. False when standard
// output lost a line.
bool tellEntries(const EntryNames &names, const QList<ExportEntry> &entries, bool verbose)
{
    constexpr int LinesPerReason = 10;
    // The limit of 0 stands for no limit, as verbose tells every failure.
    FailureDigest digest(verbose ? 0 : LinesPerReason);
    bool told = true;
    for (const ExportEntry &entry : entries) {
        if (!entry.failure.isEmpty()) {
            // The digest has to be asked about every failure, shown or not, since remainder()
            // reports the ones held back.
            if (digest.show(entry.failure))
                printError(names.failureLine(entry));
        } else if (told) {
            // Once standard output has failed, no more paths are tried, but the loop goes on so
            // that the failures still reach standard error. verbose is not tested here: whether
            // written files are among the entries is settled by setListsWrittenFiles() in
            // exportItems().
            const QString path = names.filePath(entry);
            told = writeOut(
                (entry.skipped ? ExportCommand::tr("skipped: %1").arg(path) : path).toUtf8()
                + '\n');
        }
    }
    for (const QString &line : digest.remainder())
        printError(line);
    // told comes first, so a loss that writeOut() has already reported is not reported again by
    // the flush.
    return told && (!verbose || finishOutput());
}

bool isWritableFolder(const QString &path)
{
    const QFileInfo info(path);
    // Making an entry in a folder takes both write and search permission on it, hence W_OK with
    // X_OK. Write permission alone would pass a folder in which no file can be created.
    return info.isDir() && ::access(QFile::encodeName(path).constData(), W_OK | X_OK) == 0;
}

// The choice that --existing names; false for a value it does not know.
bool existingChoice(const QString &value, ExistingFiles &choice)
{
    const std::pair<const char *, ExistingFiles> choices[] = {{"replace", ExistingFiles::Replace},
                                                              {"skip", ExistingFiles::Skip},
                                                              {"keep", ExistingFiles::Keep},
                                                              {"error", ExistingFiles::Error}};
    // The comparison is exact, so "Replace" is not known. choice is assigned only on a match and
    // keeps its value otherwise.
    for (const auto &[name, named] : choices) {
        if (value == QLatin1String(name)) {
            choice = named;
            return true;
        }
    }
    return false;
}

// --dry-run: what the export of request would make, one path a line, as list escapes names;
// folders end in "/".
// What the export of request would make, on standard output. A destination that is not there
// yet would be made empty: it is surveyed as an empty folder of its own, which the dry run
// makes elsewhere and removes, so that the destination's path stays untouched.
int printDryRun(const ExportRequest &request)
{
    const QFileInfo destination(request.destination());
    // Only something that exists and is no folder is refused here; a missing destination goes on
    // to be surveyed as empty. The second placeholder is filled with nothing because exportItems()
    // uses the same message with a reason after it.
    if (destination.exists() && !destination.isDir()) {
        printError(ExportCommand::tr("%1 is not a folder that can be written%2")
                       .arg(request.destination(), QString()));
        return ExportCommand::UsageError;
    }
    // Made in every case, but its validity matters only when the destination is missing. It has to
    // live until the survey is done, as its destructor removes the folder.
    QTemporaryDir empty;
    if (!destination.exists() && !empty.isValid()) {
        printError(ExportCommand::tr("%1: %2").arg(request.destination(), empty.errorString()));
        return ExportCommand::UsageError;
    }
    ExportRequest surveyed = request;
    // Only the survey sees the temporary path. The messages below still take the destination from
    // request, so they name the folder that the user gave.
    if (!destination.exists())
        surveyed = request.withDestination(empty.path());
    ExportPreview preview(surveyed);
    if (!preview.survey()) {
        printError(ExportCommand::tr("%1: %2").arg(request.destination(), preview.failure()));
        return ExportCommand::UsageError;
    }
    for (const ExportPreview::Entry &entry : preview.made()) {
        const QString line = CataloguePath::join(entry.path)
            + (entry.isFolder ? QStringLiteral("/\n") : QStringLiteral("\n"));
        // Lines written before a failure stay written; the exit status is what tells a script that
        // the list is not complete.
        if (!writeOut(line.toUtf8()))
            return ExportCommand::UsageError;
    }
    return finishOutput() ? ExportCommand::Succeeded : ExportCommand::UsageError;
}

} // namespace

// Settles everything that can be wrong with the command line before the store is read. The command
// line has to match exactly one of two shapes, listing or exporting, and whatever matches neither
// falls through to the usage line at the end.
int ExportCommand::run(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        tr("Lists the designs of a design store, or exports them as .mlt files: each group "
           "and subgroup as a folder, each design as a file, as a drop in VELK Extractor's "
           "window writes them.\n\n"
           "Commands:\n"
           "  list [--json | --null]      the catalogue, one item a line: Group, "
           "Group/Subgroup, Group/Subgroup/Design (\"\\/\" is a slash in a name, \"\\\\\" a "
           "backslash, \"\\n\", \"\\t\", \"\\r\", \"\\e\" and \"\\xHH\" control characters)\n"
           "  export --to FOLDER ITEM...  the items, given as list prints them, in that order "
           "(with --items-from, those of a file too); FOLDER is made where it is missing\n"
           "  export --to FOLDER --all    every group"));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption store(QStringLiteral("store"),
                                   tr("The folder that holds designs.idx and designs.bin "
                                      "(default: the folder in VELK_STORE, else the store "
                                      "the window opened last, else save/ beside the "
                                      "program)."),
                                   tr("FOLDER"));
    const QCommandLineOption json(QStringLiteral("json"),
                                  tr("list: one JSON document, each item with its \"path\"."));
    const QCommandLineOption nul(
        QStringList{QStringLiteral("0"), QStringLiteral("null")},
        tr("list: raw paths, each ended by a NUL byte; --items-from: items separated by NUL "
           "bytes."));
    const QCommandLineOption to(QStringLiteral("to"),
                                tr("export: the folder to export into, made with its parents "
                                   "where it is missing."),
                                tr("FOLDER"));
    const QCommandLineOption all(QStringLiteral("all"), tr("export: every group."));
    const QCommandLineOption itemsFrom(QStringLiteral("items-from"),
                                       tr("export: the items in FILE, one a line as list prints "
                                          "them (\"-\": standard input)."),
                                       tr("FILE"));
    const QCommandLineOption wildcards(
        QStringLiteral("wildcards"),
        tr("export: items may hold *, ? and [...] within a name (\\*, \\? and \\[ stand "
           "for themselves)."));
    const QCommandLineOption quiet(QStringLiteral("quiet"),
                                   tr("export: no progress, only errors."));
    const QCommandLineOption verbose(QStringLiteral("verbose"),
                                     tr("export: each file's path on standard output once it "
                                        "is written, and every failure."));
    const QCommandLineOption existing(
        QStringLiteral("existing"),
        tr("export: what becomes of a file that is there already with other content: replace "
           "(the default), skip (left as it is), keep (the new one numbered, as a second design "
           "of its name is) or error (left, and the design fails)."),
        tr("CHOICE"), QStringLiteral("replace"));
    const QCommandLineOption dryRun(
        {QStringLiteral("n"), QStringLiteral("dry-run")},
        tr("export: write nothing; print the path of every folder and file the export would "
           "make, in the order it would make them."));
    const QCommandLineOption archive(QStringLiteral("archive"),
                                     tr("export: into this archive instead of --to (.tar, "
                                        ".tar.gz, .tar.xz, .tar.zst, .zip; - for a tar on "
                                        "standard output)."),
                                     tr("FILE"));
    const QList<QCommandLineOption> options{store,     json,  nul,     to,       all,    itemsFrom,
                                            wildcards, quiet, verbose, existing, dryRun, archive};
    parser.addOptions(options);
    parser.addPositionalArgument(QStringLiteral("command"), tr("list or export"));
    parser.addPositionalArgument(QStringLiteral("items"), tr("export: the items to export"),
                                 tr("[ITEM...]"));

    // parse() rather than process(), which would print its own message and end the program on an
    // error. Here the error goes through printError() and comes back as an exit status.
    if (!parser.parse(arguments)) {
        printError(parser.errorText());
        return UsageError;
    }
    // showHelp() ends the process, as showVersion() does below, so the code after them runs only
    // without these options.
    if (parser.isSet(help))
        parser.showHelp(Succeeded);
    QStringList positional = parser.positionalArguments();
    if (parser.isSet(version)) {
        // Someone who types "export -v ..." probably wants --verbose. Printing the version and
        // ending would look like an export that succeeded, so a command beside -v is an error.
        if (!positional.isEmpty()) {
            printError(tr("-v is --version, which takes no command; --verbose prints each "
                          "file's path"));
            return UsageError;
        }
        parser.showVersion();
    }

    const QString storeFolder = StoreSearch::find(parser.value(store));
    // takeFirst() removes the command, so from here on positional holds the items alone.
    const QString command = positional.isEmpty() ? QString() : positional.takeFirst();
    // An option that means something only to export makes a list command invalid instead of being
    // ignored.
    const bool exportOnly = parser.isSet(to) || parser.isSet(all) || parser.isSet(itemsFrom)
        || parser.isSet(wildcards) || parser.isSet(verbose) || parser.isSet(existing)
        || parser.isSet(dryRun) || parser.isSet(archive);
    const bool listing = command == QLatin1String("list") && positional.isEmpty() && !exportOnly
        && !(parser.isSet(json) && parser.isSet(nul));
    const bool itemsGiven = !positional.isEmpty() || parser.isSet(itemsFrom);
    // An archive is written whole, in place of a folder: it has no files there already.
    const bool toArchive = parser.isSet(archive);
    // Each != between two flags demands exactly one of them: either --to or --archive, and either
    // items or --all. "export --to out" fails because no items are given and --all is not set;
    // "export --to out --all A" fails because both are.
    const bool exporting = command == QLatin1String("export") && parser.isSet(to) != toArchive
        && !parser.isSet(json) && itemsGiven != parser.isSet(all)
        && !(toArchive && (parser.isSet(existing) || parser.isSet(dryRun)));
    // Checked only for a valid command line, so that a mistyped command gets the usage line and
    // not a message about the store.
    if ((listing || exporting) && storeFolder.isEmpty()) {
        printError(StoreSearch::noneFound());
        return UsageError;
    }
    if (listing) {
        return list(storeFolder,
                    parser.isSet(json)      ? ListForm::Json
                        : parser.isSet(nul) ? ListForm::Nul
                                            : ListForm::Lines);
    }
    if (exporting) {
        ExportOptions exportOptions;
        // Without --existing the value is the option's default, "replace", so only a value the
        // user typed can fail here.
        if (!existingChoice(parser.value(existing), exportOptions.existing)) {
            printError(tr("--existing takes replace, skip, keep or error, not %1")
                           .arg(parser.value(existing)));
            return UsageError;
        }
        exportOptions.dryRun = parser.isSet(dryRun);
        // For an archive this holds the archive's name, "-" included, and not a folder; toArchive
        // tells which it is.
        exportOptions.toFolder = toArchive ? parser.value(archive) : parser.value(to);
        exportOptions.toArchive = toArchive;
        exportOptions.all = parser.isSet(all);
        exportOptions.wildcards = parser.isSet(wildcards);
        exportOptions.quiet = parser.isSet(quiet);
        exportOptions.verbose = parser.isSet(verbose);
        // The parser returns positional items and option values as separate lists, which loses how
        // they were mixed. The raw arguments are walked again to recover the order, because the
        // items are exported in that order.
        if (!itemsInOrder(arguments, options, positional, parser.isSet(nul), exportOptions.items))
            return UsageError;
        return exportItems(storeFolder, exportOptions);
    }
    printError(tr("usage: velk-export [--store FOLDER] list [--json | --null] | export (--to "
                  "FOLDER | --archive FILE) (ITEM... | --items-from FILE | --all); see --help"));
    return UsageError;
}

bool ExportCommand::itemsInOrder(const QStringList &arguments,
                                 const QList<QCommandLineOption> &options,
                                 const QStringList &positional, bool nul, QStringList &items)
{
    // Tells whether the argument after an option belongs to it. Without this, "out" in "--to out"
    // would be counted as an item and shift the place of every --items-from after it. Help and
    // version are not in options and take no value, so false is right for them.
    const auto takesValue = [&](const QString &name) {
        for (const QCommandLineOption &option : options) {
            if (option.names().contains(name))
                return !option.valueName().isEmpty();
        }
        return false;
    };
    // Where each --items-from stands: after how many positional arguments, the command's own
    // among them. An option's value is no positional argument.
    qsizetype before = 0;
    qsizetype taken = 0; // of the positional items
    bool positionalOnly = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // A lone "-" is a positional argument to the parser too, and after "--" so is everything.
        // The two have to agree, since before is used as a count into the parser's list.
        if (positionalOnly || argument == QLatin1String("-")
            || !argument.startsWith(QLatin1Char('-'))) {
            ++before;
            continue;
        }
        if (argument == QLatin1String("--")) {
            positionalOnly = true;
            continue;
        }
        const bool isLong = argument.startsWith(QLatin1String("--"));
        // "--items-from=a=b" gives the option "items-from" and, below, the value "a=b": the name
        // ends at the first "=", and later ones belong to the value.
        const QString option = isLong ? argument.mid(2).section(QLatin1Char('='), 0, 0)
                                      : argument.mid(1);
        const bool valueAttached = isLong && argument.contains(QLatin1Char('='));
        QString value = valueAttached ? argument.section(QLatin1Char('='), 1) : QString();
        // Moving i past the value keeps it from being looked at as an argument of its own, so the
        // "-" of "--items-from -" is not counted as positional. An option that lacks its value at
        // the end has already been refused by parse().
        if (takesValue(option) && !valueAttached && i + 1 < arguments.size())
            value = arguments[++i];
        if (option != QLatin1String("items-from"))
            continue;
        // One is taken off before for the command. In "export A --items-from f B", before is 2 at
        // the option, so the limit is 1 and A goes in ahead of f's items; B follows after the
        // loop. When the option stands before the command, before is 0, the limit is -1 and
        // nothing is taken yet.
        for (; taken < std::min(before - 1, positional.size()); ++taken)
            items.append(positional[taken]);
        QString problem;
        // Appends to items straight away, so several --items-from each land at their own place.
        // After a failure items may be half filled, and run() gives up without using it.
        if (!ItemList::read(value, nul, items, problem)) {
            printError(problem);
            return false;
        }
    }
    // What stands after the last --items-from, or all the items when there was none, as taken is
    // then still 0.
    items.append(positional.mid(taken));
    return true;
}

void ExportCommand::interrupt(int signal)
{
    // The first signal is kept, so the exit status names what began the interruption. Before any
    // job exists, recording it is all that happens, and exportItems() acts on it later.
    if (interruption == 0)
        interruption = signal;
    if (job)
        job->cancel();
    // Passed on in either case: the archive's job belongs to archiveCommand and is not reachable
    // through job.
    archiveCommand.interrupt(signal);
}

int ExportCommand::list(const QString &storeFolder, ListForm form)
{
    CatalogueTree tree;
    // Only the index is read, so a store can be listed even when its data file cannot be opened.
    if (!tree.read(DesignStore(storeFolder).indexPath())) {
        printError(tr("cannot read the design index %1").arg(DesignStore(storeFolder).indexPath()));
        return UsageError;
    }
    if (form == ListForm::Json) {
        QJsonArray groups;
        for (const Node &group : tree.groups())
            groups.append(jsonOf(group, {}));
        if (!writeOut(QJsonDocument(QJsonObject{{QStringLiteral("groups"), groups}}).toJson()))
            return UsageError;
    } else {
        for (const Node &group : tree.groups()) {
            // The NUL form takes raw paths because no character in them needs escaping to keep
            // items apart. The line form escapes them, as a line break in a name would otherwise
            // look like the end of an item.
            if (!listPaths(group, {}, form == ListForm::Nul, form == ListForm::Nul ? '\0' : '\n'))
                return UsageError;
        }
    }
    return finishOutput() ? Succeeded : UsageError;
}

// Works in a fixed order: snapshot, payload, checks on the destination, job, report. Nothing is
// made at the destination until the store has been read and the items have been found, so a
// mistyped item leaves no empty folder behind.
int ExportCommand::exportItems(const QString &storeFolder, const ExportOptions &options)
{
    const DesignStore store(storeFolder);
    // Taken before the index is read: an export checks that the store is still the one read.
    const StoreSnapshot snapshot = StoreSnapshot::of(store);
    // Opened here only to learn whether it can be read, so that an unreadable data file is one
    // error about the store and not a failure for each design.
    const StoreFile dataFile = StoreFile::open(store.dataPath());
    // Every group and nothing else is read straight into the payload, without the catalogue's
    // tree, where the index is in the catalogue's order.
    CatalogueTree tree;
    QByteArray payload;
    QString problem;
    // Starting at NotInOrder sends every export of chosen items through the tree. Only --all tries
    // the direct read, and it comes back to the tree when the index is not in order.
    auto read = CataloguePayload::Read::NotInOrder;
    if (options.all && options.items.isEmpty())
        read = CataloguePayload::read(store.indexPath(), payload, problem);
    const bool fromTree = read == CataloguePayload::Read::NotInOrder;
    if (fromTree && !tree.read(store.indexPath()))
        problem = tree.problem();
    if (!problem.isEmpty() || !dataFile.isOpen()) {
        printError(tr("cannot read the design store in %1: %2")
                       .arg(storeFolder, problem.isEmpty() ? dataFile.problem() : problem));
        return UsageError;
    }
    if (options.toArchive) {
        // Asked before the items are selected and before archiveCommand runs, so a bad name is a
        // usage error with nothing written.
        const QString refusal = ArchiveCommand::refusal(options.toFolder);
        if (!refusal.isEmpty()) {
            printError(refusal);
            return UsageError;
        }
    }

    // The items in the order given, as if selected in that order and dropped on the folder.
    std::vector<ItemSelection::Item> selected;
    // When the payload was read directly, selected stays empty, and EntryNames then takes each
    // name from the payload itself.
    if (fromTree) {
        ItemSelection selection;
        if (!selection.select(tree, options.items, options.wildcards)) {
            printError(selection.problem());
            return UsageError;
        }
        if (options.all) {
            for (const Node &group : tree.groups())
                selected.push_back({&group, {group.name}});
        }
        // The items hold pointers to nodes of tree. They are read again when the entries are named
        // after the export, so tree has to outlive this block and must not be read anew.
        selected.insert(selected.end(), selection.items().begin(), selection.items().end());
        DragPayload written;
        // The payload has to be written in the order of selected: EntryNames later walks both side
        // by side to match entries with items.
        for (const ItemSelection::Item &item : selected)
            written.writeItem(item.node, [](const QString &) {});
        payload = written.toBytes();
    }

    const QString &toFolder = options.toFolder;
    // The signal recorded so far goes along, because run() overwrites the number that
    // archiveCommand holds with this one.
    if (options.toArchive)
        return archiveCommand.run(snapshot, payload, toFolder, options.quiet, interruption);
    ExportRequest request(snapshot, payload, toFolder);
    request.setExistingFiles(options.existing);
    // Has to return before TargetFolder::make(), which would create the destination that a dry run
    // leaves alone.
    if (options.dryRun)
        return printDryRun(request);
    int error = 0;
    if (!TargetFolder::make(toFolder, error) || !isWritableFolder(toFolder)) {
        // error is still 0 when the folder is there but cannot be written; the message then ends
        // without a reason.
        printError(tr("%1 is not a folder that can be written%2")
                       .arg(toFolder,
                            error == 0 ? QString()
                                       : QStringLiteral(": ") + FolderOpening::failureText(error)));
        return UsageError;
    }
    ExportJob exportJob(request);
    exportJob.setListsWrittenFiles(options.verbose);
    job = &exportJob;
    const bool onTerminal = !options.quiet && ::isatty(STDERR_FILENO);
    if (onTerminal) {
        // The carriage return puts each state over the last one on the same line. That is of use
        // on a terminal only, so a redirected standard error gets no progress.
        connect(&exportJob, &ExportJob::progressed, this, [](int done, int planned) {
            std::fprintf(stderr, "\r%s", qPrintable(ProgressLine::of(done, planned)));
        });
    }
    // A signal may have come while the index was read, when there was no job to cancel. The job
    // still runs, already cancelled, so that the report below is the same for an early and a late
    // signal.
    if (interruption != 0)
        exportJob.cancel();
    QElapsedTimer clock;
    clock.start();
    const bool exported = exportJob.run();
    const qint64 milliseconds = clock.elapsed();
    // Ends the progress line, so that the first error does not start in the middle of it.
    if (onTerminal)
        std::fputc('\n', stderr);
    // A signal that came while a small export ran on this thread is seen now.
    QCoreApplication::processEvents();
    // The entries are named only where there are any to tell: naming them reads the payload
    // again, entry by entry.
    const QList<ExportEntry> entries = exportJob.entries();
    const bool told = entries.isEmpty()
        || tellEntries(EntryNames(payload, selected, toFolder), entries, options.verbose);
    if (exportJob.outcome().storeChanged) {
        printError(tr("the design store in %1 changed while it was exported; designs read "
                      "after the change were not written. Export again.")
                       .arg(storeFolder));
    }
    // Tested after the failures have been told, and it outranks them in the status: SIGINT, signal
    // 2, gives 130 even if designs failed too. The designs counted in the message are those
    // exported before the job stopped.
    if (interruption != 0) {
        printError(tr("interrupted: %L1 of %Ln design(s) were exported", nullptr,
                      exportJob.designsPlanned())
                       .arg(exportJob.designsExported()));
        return 128 + interruption;
    }
    if (onTerminal) {
        ExportSummary summary;
        summary.exported = exportJob.designsExported();
        summary.bytes = exportJob.bytesWritten();
        summary.skipped = exportJob.designsSkipped();
        summary.failed = int(exportJob.failures().size());
        summary.folder = CataloguePath::escapedText(toFolder);
        summary.milliseconds = milliseconds;
        std::fprintf(stderr, "%s\n", summary.line().toLocal8Bit().constData());
    }
    // A line lost on standard output fails the command even when every design was exported, since
    // a script reading the paths of --verbose would otherwise trust a list with gaps.
    return exported && told ? Succeeded : Failed;
}
