/*
 * Builds and recognises hidden names from one prefix and one table of suffixes, so that as() and
 * parse() agree on the form. parse() fills in digits and kind only when prefix, digits and suffix
 * all fit.
 */
#include "hiddenname.h"

#include <QRandomGenerator>

namespace {

constexpr char Prefix[] = ".velk-";

struct Suffix
{
    HiddenName::Kind kind;
    const char *text;
};

constexpr Suffix Suffixes[] = {
    {HiddenName::Kind::PartFile, ".part"},
    {HiddenName::Kind::NamesFolder, ".names"},
    {HiddenName::Kind::LockFile, ".lock"},
};

// The digits of a 64-bit number in base 36, as QByteArray::number writes them.
bool areDigits(const QByteArray &digits)
{
    // 13 digits suffice for 64 bits: 36^12 is below 2^64 and 36^13 above it.
    if (digits.isEmpty() || digits.size() > 13)
        return false;
    for (char c : digits) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

} // namespace

HiddenName HiddenName::random()
{
    HiddenName name;
    name.digits = QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    return name;
}

HiddenName HiddenName::parse(const QByteArray &name)
{
    HiddenName parsed;
    const qsizetype prefixSize = qsizetype(sizeof Prefix - 1);
    if (!name.startsWith(Prefix))
        return parsed;
    const qsizetype dot = name.lastIndexOf('.');
    // In ".velk-a1.part" the last dot is at 8 and the digits are the two characters from 6; in
    // ".velk-.part" it is at 6, which leaves no digits.
    if (dot <= prefixSize)
        return parsed;
    const QByteArray digits = name.mid(prefixSize, dot - prefixSize);
    if (!areDigits(digits))
        return parsed;
    const QByteArray suffix = name.mid(dot);
    for (const Suffix &known : Suffixes) {
        if (suffix == known.text) {
            parsed.digits = digits;
            parsed.nameKind = known.kind;
        }
    }
    return parsed;
}

HiddenName::Kind HiddenName::kind() const
{
    return nameKind;
}

QByteArray HiddenName::as(Kind kind) const
{
    for (const Suffix &known : Suffixes) {
        if (known.kind == kind)
            return Prefix + digits + known.text;
    }
    // Kind::None has no suffix in the table and gets an empty name.
    return QByteArray();
}
