#ifndef RECORDNAME_H
#define RECORDNAME_H

#include "storelayout.h"

#include <QLatin1String>

#include <cstring>

// A name of an index record as the file's bytes, kept past the reader's next call so that the
// next record's names can be compared with it; and the comparison of two such names, which the
// catalogue's build makes for nearly every record.
class RecordName
{
public:
    // Compared inline eight bytes at a time, the last eight overlapping the others: most names
    // are a few words long, and a call to memcmp for each of the two or three comparisons of a
    // record costs more than the comparison itself.
    static bool same(QLatin1String a, QLatin1String b)
    {
        const qsizetype size = b.size();
        if (a.size() != size)
            return false;
        auto word = [](const char *at) {
            quint64 value;
            std::memcpy(&value, at, 8);
            return value;
        };
        if (size < 8) {
            for (qsizetype i = 0; i < size; ++i) {
                if (a.data()[i] != b.data()[i])
                    return false;
            }
            return true;
        }
        for (qsizetype at = 0; at < size - 8; at += 8) {
            if (word(a.data() + at) != word(b.data() + at))
                return false;
        }
        return word(a.data() + size - 8) == word(b.data() + size - 8);
    }

    bool holds(QLatin1String name) const { return same(QLatin1String(bytes, size), name); }
    void set(QLatin1String name)
    {
        size = name.size();
        std::memcpy(bytes, name.data(), size_t(size));
    }

private:
    char bytes[StoreLayout::MaxNameLength];
    qsizetype size = 0;
};

#endif
