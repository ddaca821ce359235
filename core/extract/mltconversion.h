#ifndef MLTCONVERSION_H
#define MLTCONVERSION_H

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

class QDataStream;

// Turns the component records of one design into the complete bytes of its .mlt file: a 4-byte
// zero header, then one 12-byte entry per distinct record, in order of first occurrence. Two
// records are the same entry when their low 16 bits of valueA to valueD and of extraValue (0
// for records without it) agree. Each call stands alone; calls on different threads share
// nothing.
class MltConversion
{
public:
    // Records read in one block. The fuzz build reads a few at a time, so that its small
    // inputs cross block boundaries as large designs do.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    static constexpr qint32 BlockRecords = 16;
#else
    static constexpr qint32 BlockRecords = 4096;
#endif

    enum class Result {
        Complete,  // every record was read whole
        CutShort,  // the data ended first: the bytes hold the records read whole
        ReadError, // the data could not be read: errno says why
    };

    // Reads from designData at its position and leaves it just after the last record read.
    // When the data ends before recordCount whole records, designData's status is ReadPastEnd.
    static QByteArray convert(QDataStream &designData, qint32 recordCount);

    // Reads with positioned reads from the open file fd, starting at offset; the file's own
    // position is neither used nor moved, so threads may share fd.
    static Result convertAt(int fd, qint64 offset, qint32 recordCount, QByteArray &mlt);

    // The same, where held is a copy of the file's bytes from offset on: the records that lie
    // whole in it are taken from there, and only those beyond are read from fd.
    static Result convertAt(int fd, qint64 offset, qint32 recordCount, QByteArray &mlt,
                            QByteArrayView held);
};

#endif
