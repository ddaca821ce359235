// The progress of a running export over the window: the dialog that shows after half a second
// and cancels, the window that takes no input meanwhile but can be closed, and an export that
// ends early when the application quits, as when its last window is closed.

#include "dragpayload.h"
#include "exportjob.h"
#include "exportprogress.h"
#include "storewriter.h"

#include <QApplication>
#include <QDirIterator>
#include <QMainWindow>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

class TestExportProgress : public QObject
{
    Q_OBJECT

private slots:
    void dialogShowsAfterHalfASecondAndCancels();
    void windowTakesNoInputButCanBeClosed();
    void quittingTheApplicationCancelsTheExport(); // last: the application has quit after it
};

void TestExportProgress::dialogShowsAfterHalfASecondAndCancels()
{
    QMainWindow window;
    window.show();
    ExportJob job{QString(), QString(), QByteArray()};
    new ExportProgress(&job, &window);
    const auto dialog = [&] { return window.findChild<QProgressDialog *>(); };
    QVERIFY(dialog());
    QVERIFY(!dialog()->isVisible());
    emit job.progressed(12, 200);
    QTest::qWait(200);
    QVERIFY(!dialog()->isVisible()); // short exports show nothing
    QTRY_VERIFY_WITH_TIMEOUT(dialog()->isVisible(), 2000);
    QCOMPARE(dialog()->maximum(), 200);
    QCOMPARE(dialog()->value(), 12);
    QVERIFY(!job.wasCancelled());
    QTest::keyClick(dialog(), Qt::Key_Escape);
    QVERIFY(job.wasCancelled());
}

void TestExportProgress::windowTakesNoInputButCanBeClosed()
{
    QMainWindow window;
    auto *button = new QPushButton(QStringLiteral("Elsewhere"), &window);
    window.setCentralWidget(button);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy clicked(button, &QPushButton::clicked);
    {
        ExportJob job{QString(), QString(), QByteArray()};
        new ExportProgress(&job, &window);
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(clicked.count(), 0);
        QVERIFY(window.close());
        QVERIFY(!window.isVisible());
    }
    // Once the export is over, the window takes input again.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
}

// An export of many designs, told to quit soon after it started: it stops as a cancel does,
// every file there is complete and no part file is left.
void TestExportProgress::quittingTheApplicationCancelsTheExport()
{
    QTemporaryDir store;
    StoreWriter writer;
    const ComponentRecord record{1, 1, 2, 3, 4, 5, 6};
    writer.addDesign("G", "S", "D", {record});
    QVERIFY(writer.writeTo(store.path()));
    DragPayload payload;
    constexpr int Designs = 100000;
    for (int i = 0; i < Designs; ++i) {
        if (i % 1000 == 0)
            payload.writeFolder(QStringLiteral("S%1").arg(i / 1000));
        payload.writeDesign(QStringLiteral("D%1").arg(i), 1, 0);
        if (i % 1000 == 999)
            payload.writeEndOfFolder();
    }
    const std::unique_ptr<QMimeData> data(payload.toMimeData());
    QTemporaryDir drop;
    ExportJob job(store.filePath(QStringLiteral("designs.bin")), drop.path(),
                  data->data(DragPayload::mimeType));
    connect(&job, &ExportJob::progressed, qApp, [](int done) {
        if (done > 0)
            QCoreApplication::quit();
    });
    // As in the program: the export runs inside the application's event loop.
    bool exported = true;
    QTimer::singleShot(0, qApp, [&] { exported = job.run(); });
    QCoreApplication::exec();
    QVERIFY(!exported);
    QVERIFY(job.wasCancelled());
    QVERIFY(job.designsExported() < Designs);
    const QByteArray mlt = QByteArray::fromHex("00000000 0100 0200 0300 0400 0100 0600");
    int files = 0;
    for (QDirIterator it(drop.path(), QDir::Files | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
         it.hasNext(); ++files) {
        QFile file(it.next());
        QVERIFY2(it.fileName().endsWith(QStringLiteral(".mlt")), qPrintable(it.fileName()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), mlt);
    }
    QCOMPARE(files, job.designsExported());
}

QTEST_MAIN(TestExportProgress)
#include "tst_exportprogress.moc"
