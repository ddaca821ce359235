#ifndef EXISTINGFILES_H
#define EXISTINGFILES_H

// What an export does where one of its files is already there with other content. A file whose
// bytes equal what the export would write counts as written under every choice.
//
//   Replace  the new file takes its place, whole (FileReplacer::replace)
//   Skip     the file there stays; the design counts as skipped, not failed
//   Keep     the file there stays, and the new one gets the next free numbered name, as a later
//            design of the same name does: "Name (2).mlt"
//   Error    the file there stays, and the design fails with the reason "exists"
enum class ExistingFiles { Replace, Skip, Keep, Error };

#endif
