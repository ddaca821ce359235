#ifndef FOLDERENTRIES_H
#define FOLDERENTRIES_H

#include <QByteArray>

#include <vector>

// The names of the entries in an open folder, without "." and "..", read through a descriptor
// of their own: the folder's handle keeps its position and stays open for the caller. Empty
// when the folder cannot be read.
class FolderEntries
{
public:
    static std::vector<QByteArray> of(int folder);
};

#endif
