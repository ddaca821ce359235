/*
 * Writes names as one line of text and reads them back. Both join forms escape every slash and
 * backslash inside a name, so a bare slash can only separate names and split() recovers them from
 * either form. Writing goes through escaped(), reading through unescape(), and the two must agree:
 * an escape added to one needs its counterpart in the other.
 */
#include "cataloguepath.h"

namespace {

bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

void appendControl(QString &text, char16_t c)
{
    switch (c) {
    case u'\n':
        text += QLatin1String("\\n");
        break;
    case u'\t':
        text += QLatin1String("\\t");
        break;
    case u'\r':
        text += QLatin1String("\\r");
        break;
    case 0x1b:
        text += QLatin1String("\\e");
        break;
    default:
        // Two digits are enough, as isControl() admits nothing above 0x9f: a bell, 7, is written
        // \x07.
        text += QStringLiteral("\\x%1").arg(int(c), 2, 16, QLatin1Char('0'));
        break;
    }
}

// Escapes a backslash, each control character and, with slashes, each "/".
QString escaped(const QString &text, bool controls, bool slashes)
{
    QString result;
    result.reserve(text.size());
    for (const QChar character : text) {
        const char16_t c = character.unicode();
        // Tested before the control characters, because a backslash left bare would read back as
        // the start of an escape.
        if (c == u'\\' || (slashes && c == u'/')) {
            result += QLatin1Char('\\');
            result += character;
        } else if (controls && isControl(c)) {
            appendControl(result, c);
        } else {
            result += character;
        }
    }
    return result;
}

QString joined(const QStringList &names, bool controls)
{
    QStringList parts;
    parts.reserve(names.size());
    for (const QString &name : names)
        parts.append(escaped(name, controls, true));
    return parts.join(QLatin1Char('/'));
}

// The digit's value from 0 to 15, or -1 when it is no hex digit.
int hexValue(QChar digit)
{
    const char16_t c = digit.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

} // namespace

QString CataloguePath::join(const QStringList &names)
{
    return joined(names, true);
}

QString CataloguePath::joinRaw(const QStringList &names)
{
    return joined(names, false);
}

QString CataloguePath::escapedName(const QString &name)
{
    return escaped(name, true, true);
}

QString CataloguePath::escapedText(const QString &text)
{
    return escaped(text, true, false);
}

// The caller must pass the position of a backslash; it is not checked here. When 0 is returned,
// character is left as it was.
qsizetype CataloguePath::unescape(const QString &path, qsizetype at, QChar &character)
{
    // A backslash at the very end has nothing to escape.
    if (at + 1 >= path.size())
        return 0;
    switch (path[at + 1].unicode()) {
    case u'\\':
    case u'/':
    case u'*':
    case u'?':
    case u'[':
    case u']':
        character = path[at + 1];
        return 2;
    case u'n':
        character = QLatin1Char('\n');
        return 2;
    case u't':
        character = QLatin1Char('\t');
        return 2;
    case u'r':
        character = QLatin1Char('\r');
        return 2;
    case u'e':
        character = QChar(0x1b);
        return 2;
    case u'x': {
        // A path that ends too soon gives -1, just as a wrong digit does, so "\x4" is refused
        // without reading past the end.
        const int high = at + 2 < path.size() ? hexValue(path[at + 2]) : -1;
        const int low = at + 3 < path.size() ? hexValue(path[at + 3]) : -1;
        if (high < 0 || low < 0)
            return 0;
        // For "\x1b" this is 1 * 16 + 11 = 27, the same character as "\e". The largest value is
        // 255.
        character = QChar(char16_t(high * 16 + low));
        return 4;
    }
    default:
        return 0;
    }
}

bool CataloguePath::split(const QString &path, QStringList &names)
{
    // Starting with one empty name makes an empty path a single nameless group, and "a//b" three
    // names with the middle one empty.
    names = {QString()};
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path[i];
        if (c == QLatin1Char('\\')) {
            QChar character;
            const qsizetype taken = unescape(path, i, character);
            if (taken == 0)
                return false;
            names.last() += character;
            // The loop's own step adds the last one: in "A\/B/C" the escape at 1 takes two
            // characters, i becomes 2 and then 3, at B. The names are "A/B" and "C".
            i += taken - 1;
        } else if (c == QLatin1Char('/')) {
            names.append(QString());
        } else {
            names.last() += c;
        }
    }
    // The depth is checked only at the end, so names may hold more than three entries when false
    // is returned, or part of the path after a bad escape.
    return names.size() <= MaxDepth;
}
