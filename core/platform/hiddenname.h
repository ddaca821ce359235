#ifndef HIDDENNAME_H
#define HIDDENNAME_H

#include <QByteArray>

// The names of the entries that an export makes for a while among the user's files: ".velk-",
// a random 64-bit number in base 36 (1 to 13 of 0-9 and a-z), and a suffix that says what the
// entry is: ".part" for a file being written (FileReplacer), ".names" for a drop's hidden names
// folder and ".lock" for the drop's lock file (NameClaims). The number is random so that
// writers in several processes never pick the same name and never wait for each other; the
// entries of one drop share their digits, so that one names the others. Leftovers knows the
// entries a killed export left by these names and nothing else.
class HiddenName
{
public:
    enum class Kind { None, PartFile, NamesFolder, LockFile };

    // Fresh random digits, of no kind yet.
    static HiddenName random();
    // What the entry name is: of Kind::None when it is not a hidden name of this form.
    static HiddenName parse(const QByteArray &name);

    Kind kind() const;
    // The entry name of that kind with these digits.
    QByteArray as(Kind kind) const;

private:
    QByteArray digits;
    Kind nameKind = Kind::None;
};

#endif
