/*
 * Writes dragged items as one flat little-endian stream of entries, and reads such a stream back.
 * An entry is a 16-bit flag, then a name for a folder, or a name, record count and offset for a
 * design; an end of folder is the flag alone.
 */
#include "dragpayload.h"

#include <QIODevice>
#include <QMimeData>

const QString DragPayload::mimeType = QStringLiteral("velk/mlt");
const QString DragPayload::emptyMimeType = QStringLiteral("velk/empty");

DragPayload::DragPayload()
    : stream(&bytes, QIODevice::WriteOnly)
{
    stream.setByteOrder(QDataStream::LittleEndian);
}

// Null data gives an empty payload: readEntry returns false at once and isDamaged stays false.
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

QMimeData *DragPayload::toMimeData() const
{
    auto *data = new QMimeData;
    if (bytes.isEmpty())
        data->setData(emptyMimeType, QByteArray());
    else
        data->setData(mimeType, bytes);
    return data;
}

// False means the end or an entry cut short; isDamaged tells which. An unknown flag is returned
// with nothing read after it.
bool DragPayload::readEntry(Entry &entry)
{
    if (stream.atEnd() || stream.status() != QDataStream::Ok)
        return false;
    entry = Entry();
    stream >> entry.flag;
    if (entry.flag == FolderEntry)
        stream >> entry.name;
    else if (entry.flag == DesignEntry)
        stream >> entry.name >> entry.recordCount >> entry.offset;
    return stream.status() == QDataStream::Ok;
}

bool DragPayload::isDamaged() const
{
    return stream.status() != QDataStream::Ok;
}
