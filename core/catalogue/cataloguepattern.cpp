/*
 * Turns a path into one list of tokens per name, then compares names with those lists a level at a
 * time. read() discards the previous pattern and may leave a partial one when it fails, so the
 * other methods count only after it has returned true. They do not check the level, which must lie
 * from 0 to depth() - 1.
 */
#include "cataloguepattern.h"

#include "cataloguepath.h"

bool CataloguePattern::read(const QString &path, bool wildcards)
{
    // An empty path still has one empty name, and "a/" has two, the last of them empty.
    names.assign(1, Name());
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t c = path[i].unicode();
        Token token;
        if (c == u'\\') {
            QChar character;
            const qsizetype taken = CataloguePath::unescape(path, i, character);
            if (taken == 0)
                return false;
            token.character = character.unicode();
            // The loop's own ++i takes the last step: an escape of two characters moves i by one
            // here.
            i += taken - 1;
        } else if (c == u'/') {
            names.emplace_back();
            continue;
        } else if (wildcards && c == u'*') {
            token.kind = Token::AnyRun;
        } else if (wildcards && c == u'?') {
            token.kind = Token::AnyOne;
        } else if (!(wildcards && c == u'[' && readSet(path, i, token))) {
            // Also reached when readSet() finds no set: it leaves i on the "[", so "[ab" is read
            // on as three plain characters.
            token.character = c;
        }
        names.back().push_back(std::move(token));
    }
    return names.size() <= size_t(CataloguePath::MaxDepth);
}

bool CataloguePattern::readSet(const QString &path, qsizetype &at, Token &set)
{
    Token read;
    read.kind = Token::Set;
    qsizetype i = at + 1;
    if (i < path.size() && (path[i] == QLatin1Char('!') || path[i] == QLatin1Char('^'))) {
        read.negated = true;
        ++i;
    }
    const qsizetype first = i;
    // The next character of the set, escapes read; false at the end of the name.
    const auto next = [&](char16_t &c) {
        if (i >= path.size() || path[i] == QLatin1Char('/'))
            return false;
        if (path[i] == QLatin1Char('\\')) {
            QChar character;
            const qsizetype taken = CataloguePath::unescape(path, i, character);
            if (taken == 0)
                return false;
            c = character.unicode();
            i += taken;
        } else {
            c = path[i++].unicode();
        }
        return true;
    };
    for (;;) {
        // A "]" in first place is a member, so "[]a]" holds "]" and "a". at stops on the closing
        // "]", which read()'s loop then steps over.
        if (i < path.size() && path[i] == QLatin1Char(']') && i > first) {
            at = i;
            set = std::move(read);
            return true;
        }
        char16_t low = 0;
        if (!next(low))
            return false;
        char16_t high = low;
        // A "-" just before the closing "]" is a member: "[a-]" holds "a" and "-".
        if (i + 1 < path.size() && path[i] == QLatin1Char('-') && path[i + 1] != QLatin1Char(']')) {
            ++i;
            if (!next(high))
                return false;
        }
        // A single character is a range of one; a backward range such as "z-a" holds nothing.
        read.set.emplace_back(low, high);
    }
}

int CataloguePattern::depth() const
{
    return int(names.size());
}

bool CataloguePattern::matches(int level, const QString &name) const
{
    return matchesName(names[size_t(level)], name);
}

std::optional<QString> CataloguePattern::literalName(int level) const
{
    QString name;
    for (const Token &token : names[size_t(level)]) {
        // Even a set of one character, "[a]", counts as a wildcard here; an escaped "\*" does not.
        if (token.kind != Token::Character)
            return std::nullopt;
        name += QChar(token.character);
    }
    return name;
}

bool CataloguePattern::dropEmptyLast()
{
    if (names.size() < 2 || !names.back().empty())
        return false;
    names.pop_back();
    return true;
}

bool CataloguePattern::matchesOne(const Token &token, char16_t c)
{
    switch (token.kind) {
    case Token::Character:
        return c == token.character;
    case Token::Set: {
        bool in = false;
        for (const auto &[low, high] : token.set)
            in = in || (c >= low && c <= high);
        // For "[!a-c]", "b" is in the set and fails, while "d" is not and matches.
        return in != token.negated;
    }
    // Only AnyOne gets here, since matchesName() handles AnyRun before it calls this.
    default:
        return true;
    }
}

// Each "*" takes the shortest run that lets the rest match; on a mismatch the last "*" takes
// one more character. Since every other token takes exactly one character, going back to the
// last "*" alone finds every match, in time linear in the name for each "*".
bool CataloguePattern::matchesName(const Name &pattern, const QString &name)
{
    constexpr size_t None = size_t(-1);
    size_t token = 0;
    qsizetype at = 0;
    size_t lastRun = None;
    qsizetype runEnd = 0;
    while (at < name.size()) {
        if (token < pattern.size() && pattern[token].kind == Token::AnyRun) {
            lastRun = token++;
            runEnd = at;
        } else if (token < pattern.size() && matchesOne(pattern[token], name[at].unicode())) {
            ++token;
            ++at;
        } else if (lastRun != None) {
            token = lastRun + 1;
            // For "a*bc" and "abbc", "c" fails at the second "b"; the run grows to one "b" and
            // "bc" then matches the rest.
            at = ++runEnd;
        } else {
            return false;
        }
    }
    // The name is used up, so only runs, which may be empty, can remain: "ab*" matches "ab".
    while (token < pattern.size() && pattern[token].kind == Token::AnyRun)
        ++token;
    return token == pattern.size();
}
