#ifndef TARGETFOLDER_H
#define TARGETFOLDER_H

#include "filedescriptor.h"

#include <QString>

// The folder that export writes into, as --to names it, made with every parent that is
// missing, as mkdir -p makes them. The part of the path that is there is opened as the path
// names it, links followed, as a folder given by its path always was; each folder beneath it
// that is missing is made relative to its parent's open handle and entered through no symbolic
// link, so that a link put there meanwhile fails the export rather than lead it elsewhere.
class TargetFolder
{
public:
    // The folder's handle, or none and error says why (ENOTDIR: something there is not a
    // folder; ELOOP: a link was put where a folder was made).
    static FileDescriptor make(const QString &path, int &error);
};

#endif
