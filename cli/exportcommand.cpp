#include "exportcommand.h"

#include "cataloguepath.h"
#include "cataloguetree.h"
#include "designstore.h"
#include "dragpayload.h"
#include "exportjob.h"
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
    const QCommandLineOption archive(QStringLiteral("archive"),
                                     tr("export: into this archive instead of --to (.tar, "
                                        ".tar.gz, .tar.xz, .tar.zst, .zip; - for a tar on "
                                        "standard output)."),
                                     tr("FILE"));
    parser.addOptions({store, json, to, all, quiet, archive});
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
    const bool toArchive = parser.isSet(archive);
    if (command == QLatin1String("list") && positional.isEmpty() && !parser.isSet(to)
        && !parser.isSet(all) && !toArchive) {
        return list(storeFolder, parser.isSet(json));
    }
    if (command == QLatin1String("export") && parser.isSet(to) != toArchive && !parser.isSet(json)
        && positional.isEmpty() == parser.isSet(all)) {
        return exportItems(storeFolder, toArchive ? parser.value(archive) : parser.value(to),
                           positional, parser.isSet(all), parser.isSet(quiet), toArchive);
    }
    printError(tr("usage: velk-export [--store FOLDER] list [--json] | export (--to FOLDER | "
                  "--archive FILE) (ITEM... | --all); see --help"));
    return UsageError;
}

void ExportCommand::interrupt(int signal)
{
    if (interruption == 0)
        interruption = signal;
    if (job)
        job->cancel();
    archiveCommand.interrupt(signal);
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
                               const QStringList &items, bool all, bool quiet, bool toArchive)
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
    const QString archiveRefusal = toArchive ? ArchiveCommand::refusal(toFolder) : QString();
    if (!archiveRefusal.isEmpty()) {
        printError(archiveRefusal);
        return UsageError;
    }
    if (!toArchive && !isWritableFolder(toFolder)) {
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
    if (toArchive)
        return archiveCommand.run(snapshot, payload.toBytes(), toFolder, quiet, interruption);
    ExportJob exportJob(ExportRequest(snapshot, payload.toBytes(), toFolder));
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
