#include "dragpayload.h"

#include <QIODevice>
#include <QMimeData>
#include <QtEndian>

const QString DragPayload::mimeType = QStringLiteral("velk/mlt");
const QString DragPayload::emptyMimeType = QStringLiteral("velk/empty");

DragPayload::DragPayload()
    : stream(&bytes, QIODevice::WriteOnly)
{
    stream.setByteOrder(QDataStream::LittleEndian);
}

DragPayload::DragPayload(const QMimeData *data)
    : DragPayload(data ? data->data(mimeType) : QByteArray())
{
}

DragPayload::DragPayload(const QByteArray &payload)
    : bytes(payload)
    , stream(bytes)
{
    stream.setByteOrder(QDataStream::LittleEndian);
}

void DragPayload::writeFolder(const QString &name)
{
    stream << qint16(FolderEntry) << name;
}

void DragPayload::writeDesign(const QString &name, qint32 recordCount, qint64 offset)
{
    stream << qint16(DesignEntry) << name << recordCount << offset;
}

void DragPayload::writeEndOfFolder()
{
    stream << qint16(EndOfFolderEntry);
}

QByteArray DragPayload::toBytes() const
{
    return bytes;
}

QMimeData *DragPayload::toMimeData() const
{
    auto *data = new QMimeData;
    if (bytes.isEmpty())
        data->setData(emptyMimeType, QByteArray());
    else
        data->setData(mimeType, bytes);
    return data;
}

bool DragPayload::readEntry(Entry &entry)
{
    if (stream.atEnd() || stream.status() != QDataStream::Ok)
        return false;
    entry = Entry();
    stream >> entry.flag;
    if (entry.flag == FolderEntry) {
        readName(entry.name);
    } else if (entry.flag == DesignEntry) {
        readName(entry.name);
        stream >> entry.recordCount >> entry.offset;
    }
    return stream.status() == QDataStream::Ok;
}

// QDataStream's string form: a 32-bit byte count (all ones for a null string), then UTF-16.
// A damaged payload can name up to 4 GB; QDataStream makes room for up to a megabyte of it
// before it finds the bytes missing. The count is checked against the bytes left first, with
// the same outcome (an empty name, the stream past its end) and no allocation.
void DragPayload::readName(QString &name)
{
    QIODevice *device = stream.device();
    char countBytes[4];
    if (device->peek(countBytes, 4) == 4) {
        const quint32 count = qFromLittleEndian<quint32>(countBytes);
        if (count != 0xffffffff && count % 2 == 0 && count > device->bytesAvailable() - 4) {
            device->skip(device->bytesAvailable());
            stream.setStatus(QDataStream::ReadPastEnd);
            return;
        }
    }
    stream >> name;
}

qsizetype DragPayload::designEntriesAtMost() const
{
    constexpr qsizetype SmallestDesignEntry = 2 + 4 + 4 + 8;
    return bytes.size() / SmallestDesignEntry;
}

bool DragPayload::isDamaged() const
{
    return stream.status() != QDataStream::Ok;
}
