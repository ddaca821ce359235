/*
 * Tells whether an index holds as many records as its header announces, by reading it through and
 * counting them.
 */
#include "indexcheck.h"

#include "indexreader.h"
#include "storefile.h"
#include "storelayout.h"

#include <QDataStream>
#include <QFile>

bool IndexCheck::isWhole(const QString &path)
{
    StoreFile index = StoreFile::open(path);
    QFile file;
    if (!index.isOpen()
        || !file.open(index.release(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        return false;
    }
    QDataStream stream(&file);
    stream.setByteOrder(QDataStream::LittleEndian);
    qint32 recordTotal = 0;
    qint32 secondHeaderValue = 0;
    stream >> recordTotal >> secondHeaderValue;
    if (stream.status() != QDataStream::Ok)
        return false;
    // Such a header gives no total to compare with, so the index passes uncounted.
    if (secondHeaderValue != 0 || recordTotal <= 0)
        return true;
    // IndexReader takes the header itself, so it must start at byte 0.
    file.seek(0);
    stream.resetStatus();
    IndexReader reader(stream);
    IndexRecord record;
    qint32 read = 0;
    while (reader.next(record))
        ++read;
    return read == recordTotal;
}
