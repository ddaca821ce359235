/*
 * Tries four sources in turn and returns the first that gives a folder. The remembered store comes
 * before the one beside the program, the reverse of StoreArgument's order.
 */
#include "storesearch.h"

#include "designstore.h"
#include "recentstores.h"

#include <QCoreApplication>
#include <QFileInfo>

QString StoreSearch::find(const QString &option)
{
    if (!option.isEmpty())
        return DesignStore::folderOf(option);
    const QString variable = qEnvironmentVariable("VELK_STORE");
    // A variable set to an empty string counts as unset, and the search goes on.
    if (!variable.isEmpty())
        return DesignStore::folderOf(variable);
    // No check of the index is needed here: last() returns only a folder whose index exists.
    QString remembered = RecentStores::last();
    if (!remembered.isEmpty())
        return remembered;
    QString beside = DesignStore::defaultFolder();
    if (QFileInfo::exists(DesignStore(beside).indexPath()))
        return beside;
    return {};
}

QString StoreSearch::noneFound()
{
    return QCoreApplication::translate(
               "StoreSearch",
               "no design store found: name one with --store FOLDER or in the environment "
               "variable VELK_STORE, open one in the VELK Extractor window, or put one in %1")
        .arg(DesignStore::defaultFolder());
}
