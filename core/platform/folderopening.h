#ifndef FOLDEROPENING_H
#define FOLDEROPENING_H

#include "filedescriptor.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

// Opens folders relative to an open folder handle, for reading, never through a symbolic link
// and never out of that folder: a link that a user or another program put where a folder was
// expected fails the open, and nothing outside the folder is reached. Each call returns the
// new handle, or none and error gets the errno (0 on success).
class FolderOpening
{
    Q_DECLARE_TR_FUNCTIONS(FolderOpening)

public:
    // The folder name directly inside folder; where it cannot be opened, errno says why as the
    // kernel answered (ELOOP or ENOTDIR for a symbolic link).
    static FileDescriptor inside(int folder, const QByteArray &name);
    // The same, and error is ELOOP where name is a symbolic link, whatever the kernel answered.
    static FileDescriptor inside(int folder, const QByteArray &name, int &error);
    // The folder at path beneath folder: names separated by "/", none of them "." or "..". In
    // one call where the kernel resolves a path beneath a folder and through no link (openat2
    // with RESOLVE_BENEATH and RESOLVE_NO_SYMLINKS), so that a folder as deep as a path goes
    // costs one call and not one a level; name by name where the kernel or a sandbox refuses
    // that call.
    static FileDescriptor beneath(int folder, const QByteArray &path, int &error);
    // A new handle on the open folder itself.
    static FileDescriptor again(int folder, int &error);

    // Why a folder could not be opened, for the user: "is a symbolic link" for ELOOP, else the
    // system's reason text.
    static QString failureText(int error);
};

#endif
