#ifndef ARCHIVEFILE_H
#define ARCHIVEFILE_H

#include "filedescriptor.h"

#include <QByteArray>
#include <QString>

// Where one archive is written: a part file beside the archive's name, given that name only once
// the archive is complete, so that the name holds what it held before or the whole archive,
// never a part of one. The part file has a random hidden name (".velk-" base-36 digits ".part",
// see HiddenName), is made relative to the open folder of the archive's name and never through
// a link, and is locked (flock) from its making until it is renamed or removed, so that an
// export into that folder meanwhile knows it for a live writer's (Leftovers). An archive's name
// that is a symbolic link is replaced itself, never written through; an existing regular file
// passes its permission bits on, as cp does without -p. An ArchiveFile that goes before
// putInPlace() removes its part file.
//
// The name "-" is standard output: written as it is, with nothing to put in place.
class ArchiveFile
{
public:
    ArchiveFile() = default;
    ArchiveFile(ArchiveFile &&other) noexcept;
    ArchiveFile &operator=(ArchiveFile &&other) noexcept;
    ArchiveFile(const ArchiveFile &) = delete;
    ArchiveFile &operator=(const ArchiveFile &) = delete;
    ~ArchiveFile();

    // The part file for an archive named path, or one that is not open and error says why
    // (EISDIR for a name that is a folder).
    static ArchiveFile create(const QString &path, int &error);

    bool isOpen() const;
    // The descriptor to write the archive to.
    int descriptor() const;
    // Gives the part file the archive's name. Returns 0, or errno; the part file is gone then.
    int putInPlace();

private:
    void removePart();

    FileDescriptor folder; // of the archive's name; not open for standard output
    FileDescriptor part;
    QByteArray partName;
    QByteArray name;
    bool standardOutput = false;
};

#endif
