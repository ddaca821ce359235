#include "dragpayload.h"

#include <QMimeData>
#include <QtEndian>

const QString DragPayload::mimeType = QStringLiteral("velk/mlt");
const QString DragPayload::emptyMimeType = QStringLiteral("velk/empty");

DragPayload::DragPayload() = default;

DragPayload::DragPayload(const QMimeData *data)
    : DragPayload(data ? data->data(mimeType) : QByteArray())
{
}

DragPayload::DragPayload(const QByteArray &payload)
    : bytes(payload)
{
}

namespace {

// The byte count that QDataStream's string form gives a null string.
constexpr quint32 NullNameCount = 0xffffffff;
constexpr qsizetype FlagSize = sizeof(qint16);
constexpr qsizetype CountSize = sizeof(quint32);
constexpr qsizetype DesignValuesSize = sizeof(qint32) + sizeof(qint64);

template<typename Value>
char *put(char *at, Value value)
{
    qToLittleEndian(value, at);
    return at + sizeof value;
}

// A name in QDataStream's string form, as readName() reads it.
char *putName(char *at, const QString &name)
{
    if (name.isNull())
        return put(at, NullNameCount);
    at = put(at, quint32(name.size() * 2));
    qToLittleEndian<char16_t>(name.utf16(), name.size(), at);
    return at + name.size() * 2;
}

// The same form of the Latin-1 name's QString: each character is the UTF-16 unit of its value.
char *putName(char *at, QLatin1String name)
{
    if (!name.data())
        return put(at, NullNameCount);
    at = put(at, quint32(name.size() * 2));
    for (const char c : name) {
        at[0] = c;
        at[1] = 0;
        at += 2;
    }
    return at;
}

template<typename Name>
qsizetype nameSize(const Name &name)
{
    return CountSize + (name.data() ? name.size() * 2 : 0);
}

} // namespace

// Each entry is appended in one piece: the payload of a large catalogue has hundreds of
// thousands of them.
template<typename Name>
void DragPayload::appendFolder(const Name &name)
{
    char *at = appended(FlagSize + nameSize(name));
    putName(put(at, qint16(FolderEntry)), name);
}

template<typename Name>
void DragPayload::appendDesign(const Name &name, qint32 recordCount, qint64 offset)
{
    char *at = appended(FlagSize + nameSize(name) + DesignValuesSize);
    at = putName(put(at, qint16(DesignEntry)), name);
    put(put(at, recordCount), offset);
}

void DragPayload::writeFolder(const QString &name)
{
    appendFolder(name);
}

void DragPayload::writeDesign(const QString &name, qint32 recordCount, qint64 offset)
{
    appendDesign(name, recordCount, offset);
}

void DragPayload::writeFolder(QLatin1String name)
{
    appendFolder(name);
}

void DragPayload::writeDesign(QLatin1String name, qint32 recordCount, qint64 offset)
{
    appendDesign(name, recordCount, offset);
}

void DragPayload::writeEndOfFolder()
{
    put(appended(FlagSize), qint16(EndOfFolderEntry));
}

char *DragPayload::appended(qsizetype size)
{
    const qsizetype at = bytes.size();
    bytes.resize(at + size);
    return bytes.data() + at;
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
    if (damaged || readAt >= bytes.size())
        return false;
    entry.flag = 0;
    entry.recordCount = 0;
    entry.offset = -1;
    entry.nameAt = -1;
    entry.name.truncate(0); // its room is kept for the next name
    if (!readValue(entry.flag))
        return false;
    if (entry.flag != FolderEntry && entry.flag != DesignEntry)
        return true;
    entry.nameAt = readAt;
    if (!readName(entry.name))
        return false;
    return entry.flag == FolderEntry || (readValue(entry.recordCount) && readValue(entry.offset));
}

template<typename Value>
bool DragPayload::readValue(Value &value)
{
    if (bytes.size() - readAt < qsizetype(sizeof(Value))) {
        damaged = true;
        return false;
    }
    value = qFromLittleEndian<Value>(bytes.constData() + readAt);
    readAt += qsizetype(sizeof(Value));
    return true;
}

// QDataStream's string form: a 32-bit byte count (all ones for a null string), then UTF-16. A
// count that is odd, or more than the bytes left, is a payload cut short or damaged: no name
// is made room for before that is known, however many gigabytes it names.
bool DragPayload::readName(QString &name)
{
    quint32 count = 0;
    if (!readValue(count))
        return false;
    if (count != NullNameCount && (count % 2 != 0 || count > quint64(bytes.size() - readAt))) {
        damaged = true;
        return false;
    }
    decodeUnits(bytes.constData() + readAt, count, name);
    readAt += count == NullNameCount ? 0 : qsizetype(count);
    return true;
}

void DragPayload::decodeName(const QByteArray &payload, qsizetype at, QString &name)
{
    decodeUnits(payload.constData() + at + qsizetype(sizeof(quint32)),
                qFromLittleEndian<quint32>(payload.constData() + at), name);
}

void DragPayload::decodeUnits(const char *units, quint32 count, QString &name)
{
    if (count == NullNameCount) {
        name = QString();
    } else if (count == 0) {
        if (name.isNull())
            name = QLatin1String("");
        else
            name.truncate(0);
    } else {
        name.resize(qsizetype(count / 2));
        qFromLittleEndian<char16_t>(units, qsizetype(count / 2), name.data());
    }
}

QString DragPayload::nameAt(const QByteArray &payload, qsizetype at)
{
    QString name;
    decodeName(payload, at, name);
    return name;
}

qsizetype DragPayload::designEntriesAtMost() const
{
    constexpr qsizetype SmallestDesignEntry = 2 + 4 + 4 + 8;
    return bytes.size() / SmallestDesignEntry;
}

qsizetype DragPayload::folderEntriesAtMost() const
{
    constexpr qsizetype SmallestFolderEntry = 2 + 4;
    return bytes.size() / SmallestFolderEntry;
}

bool DragPayload::isDamaged() const
{
    return damaged;
}
