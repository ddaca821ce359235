/*
 * Settles the window's store once, in the constructor; the accessors only return what was found
 * there. A store named on the command line is final: when its index does not open, its folder is
 * kept and a problem is set beside it, with no fallback to another store. Only without a name are
 * the default and remembered stores tried.
 */
#include "storeargument.h"

#include "designstore.h"
#include "recentstores.h"
#include "storefile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

StoreArgument::StoreArgument(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QCoreApplication::translate("StoreArgument",
                                    "Exports designs of a design store as .mlt files."));
    parser.addHelpOption();
    parser.addPositionalArgument(
        QStringLiteral("store"),
        QCoreApplication::translate("StoreArgument",
                                    "The store's folder, or its designs.idx or designs.bin "
                                    "(default: save/ beside the program, else the store "
                                    "opened last)."),
        QStringLiteral("[STORE]"));
    // Ends the process itself on --help or an unknown option, so nothing below runs then.
    parser.process(arguments);

    const QStringList positional = parser.positionalArguments();
    if (!positional.isEmpty()) {
        storeFolder = DesignStore::folderOf(positional.first());
        // Only the index is opened here; an unreadable data file leaves the problem empty.
        if (!StoreFile::open(DesignStore(storeFolder).indexPath()).isOpen()) {
            storeProblem = QCoreApplication::translate("StoreArgument",
                                                       "No readable design index at %1")
                               .arg(DesignStore(storeFolder).indexPath());
        }
        return;
    }
    const QString beside = DesignStore::defaultFolder();
    // The store beside the program needs only an existing index to win. last() has checked its own
    // and may be empty, which makes shouldAskForStore() true.
    storeFolder = QFileInfo::exists(DesignStore(beside).indexPath()) ? beside
                                                                     : RecentStores::last();
}

QString StoreArgument::folder() const
{
    return storeFolder;
}

QString StoreArgument::problem() const
{
    return storeProblem;
}

bool StoreArgument::shouldAskForStore() const
{
    return storeFolder.isEmpty();
}
