#include "namesearch.h"

#include <algorithm>
#include <cstring>

namespace {

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

NameSearch::NameSearch(Names names)
    : names(std::move(names))
{
}

QString NameSearch::fold(QStringView text)
{
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_KD);
    QString bare;
    bare.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (!c.isMark())
            bare.append(c);
    }
    return bare.toCaseFolded();
}

// Names are mostly plain ASCII, whose folding is lower case: only the others take the
// Unicode way, which costs some twenty times more.
void NameSearch::build()
{
    folded.clear();
    starts.clear();
    names([this](QStringView name) {
        starts.append(folded.size());
        if (isAscii(name)) {
            for (const QChar c : name) {
                const char ascii = char(c.unicode());
                folded.append(ascii >= 'A' && ascii <= 'Z' ? char(ascii - 'A' + 'a') : ascii);
            }
        } else {
            folded.append(fold(name).toUtf8());
        }
        folded.append('\0');
    });
    starts.append(folded.size());
    folded.squeeze();
    starts.squeeze();
    built = true;
}

// UTF-8 text found in UTF-8 text begins and ends at character boundaries, so a hit within a
// name is a match. A folded text could hold the zero byte that ends each name: a hit across
// names is no match.
QList<qsizetype> NameSearch::matches(QStringView text)
{
    QList<qsizetype> found;
    if (text.isEmpty())
        return found;
    if (!built)
        build();
    const QByteArray needle = fold(text).toUtf8();
    if (needle.isEmpty())
        return found;
    const char *begin = folded.constData();
    const char *end = begin + folded.size();
    const char *from = begin;
    while (from < end) {
        const void *hit = memmem(from, size_t(end - from), needle.constData(),
                                 size_t(needle.size()));
        if (!hit)
            break;
        const qsizetype at = static_cast<const char *>(hit) - begin;
        const qsizetype name = std::upper_bound(starts.cbegin(), starts.cend(), at)
            - starts.cbegin() - 1;
        const qsizetype nameEnd = starts[name + 1] - 1;
        if (at + needle.size() <= nameEnd) {
            found.append(name);
            from = begin + starts[name + 1];
        } else {
            from = static_cast<const char *>(hit) + 1;
        }
    }
    return found;
}

void NameSearch::drop()
{
    built = false;
    folded = QByteArray();
    starts = QList<qsizetype>();
}

qsizetype NameSearch::indexBytes() const
{
    return folded.capacity() + starts.capacity() * qsizetype(sizeof(qsizetype));
}

qsizetype NameSearch::nextAfter(const QList<qsizetype> &matches, qsizetype from)
{
    if (matches.isEmpty())
        return -1;
    const auto next = std::upper_bound(matches.cbegin(), matches.cend(), from);
    return next == matches.cend() ? 0 : next - matches.cbegin();
}

qsizetype NameSearch::previousBefore(const QList<qsizetype> &matches, qsizetype from)
{
    if (matches.isEmpty())
        return -1;
    const auto previous = std::lower_bound(matches.cbegin(), matches.cend(), from);
    return previous == matches.cbegin() ? matches.size() - 1 : previous - matches.cbegin() - 1;
}
