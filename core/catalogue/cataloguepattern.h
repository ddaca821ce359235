#ifndef CATALOGUEPATTERN_H
#define CATALOGUEPATTERN_H

#include <QString>

#include <optional>
#include <vector>

// A catalogue item that may stand for several: a path as CataloguePath reads it, whose names,
// where wildcards are asked for, may hold "*" (any run of characters, none included), "?" (any
// one character) and "[...]" (one character of a set: "a-z" a range, "!" or "^" first for any
// character but those, "]" first for itself). A wildcard matches within one name, never across
// a "/". An escaped "\*", "\?" or "\[" stands for itself, as does a "[" without its "]".
// Without wildcards every character of a name stands for itself.
class CataloguePattern
{
public:
    // False when path is no catalogue path (CataloguePath::split).
    bool read(const QString &path, bool wildcards);
    // How many names the path has: 1 a group, 2 a subgroup, 3 a design.
    int depth() const;
    // Whether name matches the path's name at level (0: the group's).
    bool matches(int level, const QString &name) const;
    // The name at level where it holds no wildcard, and so matches that name alone.
    std::optional<QString> literalName(int level) const;
    // The same pattern without its last name, where that is empty ("Group/" is "Group"); false
    // when there is no such name to drop.
    bool dropEmptyLast();

private:
    struct Token
    {
        enum Kind { Character, AnyOne, AnyRun, Set } kind = Character;
        char16_t character = 0;
        bool negated = false;                           // a set's "!" or "^"
        std::vector<std::pair<char16_t, char16_t>> set; // a set's ranges, ends included
    };
    using Name = std::vector<Token>;

    static bool matchesName(const Name &pattern, const QString &name);
    static bool matchesOne(const Token &token, char16_t c);
    // Reads the set that opens at path[at], a "[", up to its "]"; false when it has none.
    static bool readSet(const QString &path, qsizetype &at, Token &set);

    std::vector<Name> names;
};

#endif
