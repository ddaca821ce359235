#ifndef STORELAYOUT_H
#define STORELAYOUT_H

#include <QtGlobal>

// The sizes of the design store's two files and of the .mlt file, in one place: the index
// reader, the conversion and the store writer of the tests all take them from here.
//
// designs.idx: a header, then one index record per design:
//   name field: design, group, subgroup   one ignored byte, a signed length byte, the bytes
//   reserved                              16 bytes
//   offset                                signed 64-bit, of the design's first record
//   recordCount                           signed 32-bit
// designs.bin: component records back to back, each 24 bytes, or 28 when kind is 1.
// .mlt: a 4-byte zero header, then one 12-byte entry per distinct record.
namespace StoreLayout {

constexpr int IndexHeaderSize = 8;     // recordTotal, then a value that must be 0
constexpr int NameFieldHeaderSize = 2; // the ignored byte and the length byte
constexpr int MaxNameLength = 127;     // the largest length byte that is not negative
constexpr int IndexReservedSize = 16;
constexpr int IndexRecordTailSize = IndexReservedSize + 8 + 4; // reserved, offset, recordCount

constexpr int ShortRecordSize = 24; // kind, valueA, valueB, valueC, valueD, skippedValue
constexpr int LongRecordSize = 28;  // the same, then extraValue; for kind 1 only
constexpr qint32 LongRecordKind = 1;

constexpr int MltHeaderSize = 4;
constexpr int MltEntrySize = 12;

} // namespace StoreLayout

#endif
