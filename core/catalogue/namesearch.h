#ifndef NAMESEARCH_H
#define NAMESEARCH_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <functional>

// Finds the catalogue's names that contain a piece of text, letter case and accents aside:
// "elegant" finds "Élégant". Every name counts, whatever is folded in the view: groups,
// subgroups and designs alike, each known by its position in catalogue order (a group, then
// each of its subgroups followed by that subgroup's designs).
//
// The names are asked for once, on the first search, and kept folded in one block of text;
// drop() forgets them when the catalogue changes, and the next search asks again. A search
// scans that block for the folded text and answers the positions of the names it lies
// within, ascending.
//
// nextAfter and previousBefore step through such an answer from a position in the
// catalogue, wrapping around at either end.
class NameSearch
{
public:
    // Hands every name of the catalogue to add, in catalogue order.
    using Names = std::function<void(const std::function<void(QStringView name)> &add)>;

    explicit NameSearch(Names names);

    // The catalogue positions of the names that contain text, letter case and accents aside;
    // none for an empty text.
    QList<qsizetype> matches(QStringView text);
    // The catalogue changed: the next search asks for the names again.
    void drop();
    // The memory the folded names take; 0 while they are not asked for.
    qsizetype indexBytes() const;

    // text as the search compares it: compatibility decomposition with the combining marks
    // left out, then case folding.
    static QString fold(QStringView text);

    // The index into matches of the first match after the catalogue position from, or of the
    // first match when none is after it; -1 for no match. A from of -1 starts at the top.
    static qsizetype nextAfter(const QList<qsizetype> &matches, qsizetype from);
    // The index into matches of the last match before from, or of the last match when none
    // is before it; -1 for no match.
    static qsizetype previousBefore(const QList<qsizetype> &matches, qsizetype from);

private:
    void build();

    Names names;
    bool built = false;
    QByteArray folded;       // every name folded, in UTF-8, each followed by a zero byte
    QList<qsizetype> starts; // where each name begins in folded, and one past the last
};

#endif
