/*
 * Writes one component record to bytes with StoreWriter and checks the exact bytes
 * DirModel::convertDesign makes of them.
 */
#include "dirmodel.h"
#include "storewriter.h"

#include <QBuffer>
#include <QTest>

class TestSmoke : public QObject
{
    Q_OBJECT
private slots:
    void convertsOneRecord()
    {
        ComponentRecord r{1, 1, 2, 3, 4, 99, 5};
        QByteArray bytes = StoreWriter::recordBytes(r);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QDataStream in(&buffer);
        in.setByteOrder(QDataStream::LittleEndian);
        // The record's 99 is absent from the expected bytes; its 5 comes last, as 05 00.
        QCOMPARE(DirModel::convertDesign(in, 1).toHex(' '),
                 QByteArray("00 00 00 00 01 00 02 00 03 00 04 00 01 00 05 00"));
    }
};

QTEST_MAIN(TestSmoke)
#include "tst_smoke.moc"
