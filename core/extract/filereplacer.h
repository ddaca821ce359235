#ifndef FILEREPLACER_H
#define FILEREPLACER_H

#include <QByteArray>

// Puts a file of new bytes in place of the entry name in an open folder, in one step: the file
// is written unnamed (O_TMPFILE) and given its name only once every byte is written, linked in
// place where the name is new and renamed over the old entry where it is not. An unnamed file
// is linked by its descriptor where the kernel permits it, else through /proc; where the file
// system has no unnamed files, or this process can link none (no /proc, an older kernel), the
// part file gets a random hidden name instead (".velk-" base-36 digits ".part"). So name holds
// either what it held before or the whole new file, whatever happens to the process or the disk
// meanwhile, and a part file of one writer never meets another's, in this process or any other.
//
// A part file that has a name is locked (flock, exclusive) from its making until it is renamed
// or removed, so that Leftovers tells a live writer's part file from one a killed process left.
//
// A regular file that is replaced passes its permission bits on to the new one, never its
// set-user-ID, set-group-ID or sticky bit, as cp does without -p. An entry name that is a
// symbolic link is replaced itself; nothing is ever written through it.
//
// create() gives the complete file its name only where the name is free, in the same one step
// (a link, or a rename that replaces nothing), so that no entry that is there, or appears
// meanwhile, is ever replaced.
class FileReplacer
{
public:
    // Returns 0 when name holds bytes, or the errno of the step that failed; nothing is left
    // behind then.
    static int replace(int folder, const QByteArray &name, const QByteArray &bytes);
    // Returns 0 when name holds bytes, EEXIST when the folder has an entry of that name, or the
    // errno of the step that failed; nothing is left behind but where it returns 0.
    static int create(int folder, const QByteArray &name, const QByteArray &bytes);
};

#endif
