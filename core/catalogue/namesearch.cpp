#include "namesearch.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Characters below this are folded from a table: the Latin letters, accented or not.
constexpr char16_t tableEnd = 0x250;

// A character folded, in UTF-8: a Latin character folds to at most three characters of the
// Basic Multilingual Plane.
struct Folded
{
    std::array<char, 9> bytes{};
    quint8 length = 0;
};

// Each character below tableEnd folded. Decomposition, dropping marks and simple case folding
// each map one character at a time, so a name of such characters folds as the folds of its
// characters one after another.
const std::array<Folded, tableEnd> &foldTable()
{
    static const std::array<Folded, tableEnd> table = [] {
        std::array<Folded, tableEnd> folds;
        for (char16_t c = 0; c < tableEnd; ++c) {
            const QByteArray utf8 = NameSearch::fold(QStringView(&c, 1)).toUtf8();
            Q_ASSERT(utf8.size() <= qsizetype(folds[c].bytes.size()));
            std::copy(utf8.cbegin(), utf8.cend(), folds[c].bytes.begin());
            folds[c].length = quint8(utf8.size());
        }
        return folds;
    }();
    return table;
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

// The index holds Latin-1 names, folded from the table; only a name with other characters
// takes the Unicode way, which costs many times more.
void NameSearch::build()
{
    folded.clear();
    starts.clear();
    const std::array<Folded, tableEnd> &table = foldTable();
    QByteArray name8;
    names([&](QStringView name) {
        starts.append(folded.size());
        const bool inTable = std::all_of(name.begin(), name.end(),
                                         [](QChar c) { return c.unicode() < tableEnd; });
        if (inTable) {
            name8.resize(name.size() * qsizetype(sizeof(Folded::bytes)));
            char *out = name8.data();
            for (const QChar c : name) {
                const Folded &f = table[c.unicode()];
                out = std::copy_n(f.bytes.cbegin(), f.length, out);
            }
            folded.append(name8.constData(), out - name8.constData());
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
