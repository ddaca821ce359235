#include "indexcheck.h"

#include "indexreader.h"
#include "storefile.h"

#include <QDataStream>
#include <QFile>

bool IndexCheck::isWhole(const QString &path)
{
    StoreFile index = StoreFile::open(path);
    QFile file;
    if (!index.handTo(file))
        return false;
    QDataStream stream(&file);
    stream.setByteOrder(QDataStream::LittleEndian);
    IndexReader reader(stream);
    IndexRecord record;
    qint32 read = 0;
    while (reader.next(record))
        ++read;
    return reader.hasHeader() && read == reader.claimedRecords();
}
