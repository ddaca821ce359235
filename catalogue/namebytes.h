#ifndef NAMEBYTES_H
#define NAMEBYTES_H

#include "storelayout.h"

#include <QLatin1String>

#include <cstring>

// A name of the index file as its bytes, copied out of the reader's buffer so that the next
// record's names can be compared with it; and the comparison of two such names, which the load
// makes for nearly every record.
class NameBytes
{
public:
    // Compared inline eight bytes at a time, the last eight overlapping the others: most names
    // are a few words long, and memcmp, called for each of the two or three comparisons of a
    // record, took a sixth of the filing's time in a store in random order.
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
