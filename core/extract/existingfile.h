#ifndef EXISTINGFILE_H
#define EXISTINGFILE_H

#include <QByteArray>

// What is already there under a name in an open folder, asked without following a link: an
// export compares a file it would write with it (ExistingFiles).
class ExistingFile
{
public:
    // Whether the folder has an entry name of any kind (a symbolic link too).
    static bool isThere(int folder, const QByteArray &name);
    // Whether name is a regular file that holds exactly bytes. A link, a folder or anything
    // that cannot be read holds nothing.
    static bool holds(int folder, const QByteArray &name, const QByteArray &bytes);
};

#endif
