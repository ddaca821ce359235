#include "exportcommand.h"

#include "cataloguepath.h"
#include "cataloguetree.h"
#include "designstore.h"
#include "dragpayload.h"
#include "exportjob.h"
#include "exportpreview.h"
#include "storefile.h"
#include "storesnapshot.h"
#include "systemerror.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstdio>

#include <unistd.h>

namespace {

using Node = CatalogueTree::Node;

void printError(const QString &message)
{
    std::fprintf(stderr, "velk-export: %s\n", message.toLocal8Bit().constData());
}

// A listing is written only when all of it reaches standard output: each write and the last
// flush are checked, and the first failure is told with its reason.
bool outputLost()
{
    printError(ExportCommand::tr("cannot write the listing to standard output: %1")
                   .arg(SystemError::text(errno)));
    return false;
}

bool writeOut(const QByteArray &bytes)
{
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size())
        || outputLost();
}

bool finishOutput()
{
    return (std::fflush(stdout) == 0 && !std::ferror(stdout)) || outputLost();
}

// Every node whose path has these names: a group, the subgroups of one name in groups of one
// name, or the designs of one name there; in catalogue order.
std::vector<const Node *> matching(const CatalogueTree &tree, const QStringList &names)
{
    std::vector<const Node *> level;
    for (const Node &group : tree.groups())
        level.push_back(&group);
    std::vector<const Node *> matches;
    for (qsizetype depth = 0; depth < names.size(); ++depth) {
        matches.clear();
        for (const Node *node : level) {
            if (node->name == names[depth])
                matches.push_back(node);
        }
        level.clear();
        for (const Node *node : matches) {
            for (const Node &child : node->children)
                level.push_back(&child);
        }
    }
    return matches;
}

QJsonObject jsonOf(const Node &node, int depth)
{
    QJsonObject object{{QStringLiteral("name"), node.name}};
    if (depth == 2) {
        object.insert(QStringLiteral("recordCount"), node.recordCount);
        object.insert(QStringLiteral("offset"), QJsonValue(qint64(node.offset)));
        return object;
    }
    QJsonArray children;
    for (const Node &child : node.children)
        children.append(jsonOf(child, depth + 1));
    object.insert(depth == 0 ? QStringLiteral("subgroups") : QStringLiteral("designs"), children);
    return object;
}

bool listPaths(const Node &node, QStringList names)
{
    names.append(node.name);
    if (!writeOut(CataloguePath::join(names).toUtf8() + '\n'))
        return false;
    for (const Node &child : node.children) {
        if (!listPaths(child, names))
            return false;
    }
    return true;
}

bool isWritableFolder(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() && ::access(QFile::encodeName(path).constData(), W_OK | X_OK) == 0;
}

// The choice that --existing names; false for a value it does not know.
bool existingChoice(const QString &value, ExistingFiles &choice)
{
    const std::pair<const char *, ExistingFiles> choices[] = {{"replace", ExistingFiles::Replace},
                                                              {"skip", ExistingFiles::Skip},
                                                              {"keep", ExistingFiles::Keep},
                                                              {"error", ExistingFiles::Error}};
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
int printDryRun(const ExportRequest &request)
{
    ExportPreview preview(request);
    if (!preview.survey()) {
        printError(ExportCommand::tr("%1: %2").arg(request.destination(), preview.failure()));
        return ExportCommand::UsageError;
    }
    for (const ExportPreview::Entry &entry : preview.made()) {
        const QString line = CataloguePath::join(entry.path)
            + (entry.isFolder ? QStringLiteral("/\n") : QStringLiteral("\n"));
        if (!writeOut(line.toUtf8()))
            return ExportCommand::UsageError;
    }
    return finishOutput() ? ExportCommand::Succeeded : ExportCommand::UsageError;
}

} // namespace

int ExportCommand::run(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        tr("Lists the designs of a design store, or exports them as .mlt files: each group "
           "and subgroup as a folder, each design as a file, as a drop in VELK Extractor's "
           "window writes them.\n\n"
           "Commands:\n"
           "  list [--json]               the catalogue, one item a line: Group, "
           "Group/Subgroup, Group/Subgroup/Design (\"\\/\" is a slash in a name, \"\\\\\" a "
           "backslash)\n"
           "  export --to FOLDER ITEM...  the items, given as list prints them, in that order\n"
           "  export --to FOLDER --all    every group"));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption store(QStringLiteral("store"),
                                   tr("The folder that holds designs.idx and designs.bin "
                                      "(default: save/ beside the program)."),
                                   tr("FOLDER"));
    const QCommandLineOption json(QStringLiteral("json"), tr("list: one JSON document."));
    const QCommandLineOption to(QStringLiteral("to"), tr("export: the folder to export into."),
                                tr("FOLDER"));
    const QCommandLineOption all(QStringLiteral("all"), tr("export: every group."));
    const QCommandLineOption quiet(QStringLiteral("quiet"),
                                   tr("export: no progress, only errors."));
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
    parser.addOptions({store, json, to, all, quiet, existing, dryRun});
    parser.addPositionalArgument(QStringLiteral("command"), tr("list or export"));
    parser.addPositionalArgument(QStringLiteral("items"), tr("export: the items to export"),
                                 tr("[ITEM...]"));

    if (!parser.parse(arguments)) {
        printError(parser.errorText());
        return UsageError;
    }
    if (parser.isSet(help))
        parser.showHelp(Succeeded);
    if (parser.isSet(version))
        parser.showVersion();

    const QString storeFolder = parser.isSet(store) ? DesignStore::folderOf(parser.value(store))
                                                    : DesignStore::defaultFolder();
    QStringList positional = parser.positionalArguments();
    const QString command = positional.isEmpty() ? QString() : positional.takeFirst();
    if (command == QLatin1String("list") && positional.isEmpty() && !parser.isSet(to)
        && !parser.isSet(all)) {
        return list(storeFolder, parser.isSet(json));
    }
    ExistingFiles existingFiles = ExistingFiles::Replace;
    if (!existingChoice(parser.value(existing), existingFiles)) {
        printError(tr("--existing takes replace, skip, keep or error, not %1")
                       .arg(parser.value(existing)));
        return UsageError;
    }
    if (command == QLatin1String("export") && parser.isSet(to) && !parser.isSet(json)
        && positional.isEmpty() == parser.isSet(all)) {
        return exportItems(storeFolder, parser.value(to), positional, parser.isSet(all),
                           parser.isSet(quiet), existingFiles, parser.isSet(dryRun));
    }
    printError(tr("usage: velk-export [--store FOLDER] list [--json] | export --to FOLDER "
                  "(ITEM... | --all); see --help"));
    return UsageError;
}

void ExportCommand::interrupt(int signal)
{
    if (interruption == 0)
        interruption = signal;
    if (job)
        job->cancel();
}

int ExportCommand::list(const QString &storeFolder, bool json)
{
    CatalogueTree tree;
    if (!tree.read(DesignStore(storeFolder).indexPath())) {
        printError(tr("cannot read the design index %1").arg(DesignStore(storeFolder).indexPath()));
        return UsageError;
    }
    if (json) {
        QJsonArray groups;
        for (const Node &group : tree.groups())
            groups.append(jsonOf(group, 0));
        if (!writeOut(QJsonDocument(QJsonObject{{QStringLiteral("groups"), groups}}).toJson()))
            return UsageError;
    } else {
        for (const Node &group : tree.groups()) {
            if (!listPaths(group, {}))
                return UsageError;
        }
    }
    return finishOutput() ? Succeeded : UsageError;
}

int ExportCommand::exportItems(const QString &storeFolder, const QString &toFolder,
                               const QStringList &items, bool all, bool quiet,
                               ExistingFiles existing, bool dryRun)
{
    const DesignStore store(storeFolder);
    // Taken before the index is read: an export checks that the store is still the one read.
    const StoreSnapshot snapshot = StoreSnapshot::of(store);
    CatalogueTree tree;
    const StoreFile dataFile = StoreFile::open(store.dataPath());
    if (!tree.read(store.indexPath()) || !dataFile.isOpen()) {
        const QString problem = tree.problem().isEmpty() ? dataFile.problem() : tree.problem();
        printError(tr("cannot read the design store in %1: %2").arg(storeFolder, problem));
        return UsageError;
    }
    if (!isWritableFolder(toFolder)) {
        printError(tr("%1 is not a folder that can be written").arg(toFolder));
        return UsageError;
    }

    // The items in the order given, as if selected in that order and dropped on the folder.
    std::vector<const Node *> selected;
    if (all) {
        for (const Node &group : tree.groups())
            selected.push_back(&group);
    }
    for (const QString &item : items) {
        QStringList names;
        const std::vector<const Node *> matches = CataloguePath::split(item, names)
            ? matching(tree, names)
            : std::vector<const Node *>();
        if (matches.empty()) {
            printError(tr("no such item in the catalogue: %1").arg(item));
            return UsageError;
        }
        selected.insert(selected.end(), matches.begin(), matches.end());
    }
    DragPayload payload;
    for (const Node *node : selected)
        payload.writeItem(node, [](const QString &) {});
    ExportRequest request(snapshot, payload.toBytes(), toFolder);
    request.setExistingFiles(existing);
    if (dryRun)
        return printDryRun(request);
    ExportJob exportJob(request);
    job = &exportJob;
    const bool showProgress = !quiet && ::isatty(STDERR_FILENO);
    if (showProgress) {
        connect(&exportJob, &ExportJob::progressed, this, [](int done, int planned) {
            std::fprintf(stderr, "\r%s",
                         qPrintable(tr("Exporting: %1 of %2 designs").arg(done).arg(planned)));
        });
    }
    if (interruption != 0)
        exportJob.cancel();
    const bool exported = exportJob.run();
    if (showProgress)
        std::fputc('\n', stderr);
    // A signal that came while a small export ran on this thread is seen now.
    QCoreApplication::processEvents();
    for (const ExportFailure &failure : exportJob.failures())
        printError(QStringLiteral("%1: %2").arg(failure.name, failure.reason));
    if (exportJob.outcome().storeChanged) {
        printError(tr("the design store in %1 changed while it was exported; designs read "
                      "after the change were not written. Export again.")
                       .arg(storeFolder));
    }
    if (interruption != 0) {
        printError(tr("interrupted: %1 of %2 designs were exported")
                       .arg(exportJob.designsExported())
                       .arg(exportJob.designsPlanned()));
        return 128 + interruption;
    }
    return exported ? Succeeded : Failed;
}
