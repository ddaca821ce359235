#ifndef EXPORTPREVIEW_H
#define EXPORTPREVIEW_H

#include "exportrequest.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

// What an export of a request would make, found without writing anything or making any folder:
// every folder and file, each once, in the order the export makes them, named and numbered as
// the export names them (ExportPlan's survey), and for each file whether it is new, is there
// with the same bytes, or is there with other content. A folder that is not there counts as
// one the export would make, and so does everything in it.
//
// Paths are the names beneath the request's destination, folder by folder, as the file system
// gets them. A design that cannot be read or planned is left to the export to fail: it counts
// as new here.
//
// A survey of what is there (Scope::WhatIsThere), which is all a question about existing files
// needs, names no file in a folder that is not there: such a file can only be new. It lists the
// folders and only the files of folders that are there, and costs less on a new destination.
class ExportPreview
{
    Q_DECLARE_TR_FUNCTIONS(ExportPreview)

public:
    enum class State { New, Identical, Differs };

    struct Entry
    {
        QStringList path;
        bool isFolder = false;
        // A folder: New where the export would make it, Identical where it is there.
        State state = State::New;
        // A file that differs, where the request keeps both: the new one's path.
        QStringList keptPath;
    };

    enum class Scope { Everything, WhatIsThere };

    explicit ExportPreview(const ExportRequest &request, Scope scope = Scope::Everything);

    // Surveys the destination; false when it cannot be opened, and failure() says why.
    bool survey();
    QString failure() const;

    const QList<Entry> &entries() const;
    // The files that are there with other content, in the order the export reaches them.
    QList<QStringList> differing() const;
    // What the export would make or write, with the request's choice for existing files: each
    // folder, and each file under the path it would get (keptPath, where kept), but those left
    // as they are.
    QList<Entry> made() const;
    // The files that the request's choice leaves as they are (Skip) or fails (Error).
    QList<QStringList> leftAsTheyAre() const;

private:
    const ExportRequest request;
    const Scope scope;
    QList<Entry> found;
    QString problem;
};

#endif
