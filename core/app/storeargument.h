#ifndef STOREARGUMENT_H
#define STOREARGUMENT_H

#include <QString>
#include <QStringList>

// The window's command line: velk-extractor [STORE], where STORE is the store's folder or either
// of its two files, as a file manager's "open with" passes it. Without it, the store in save/
// beside the executable; where there is none, the store the window opened last, if its index
// is still there (RecentStores); else none, and the window asks for one. --help prints the
// usage and ends the program.
class StoreArgument
{
public:
    explicit StoreArgument(const QStringList &arguments);

    // The store's folder; empty when none was named or found.
    QString folder() const;
    // What is wrong with the store named on the command line, for standard error; empty when
    // nothing is.
    QString problem() const;
    // True when no store was named and none was found: the window then asks for one.
    bool shouldAskForStore() const;

private:
    QString storeFolder;
    QString storeProblem;
};

#endif
