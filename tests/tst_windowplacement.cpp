// Where the window comes back: at the size, place and splitter it was closed with, and on the
// primary screen when the place remembered lies off every screen.

#include "windowplacement.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>

// Saves the placement of one splitter, destroys it, restores into a fresh one and compares the
// two. A splitter stands in for both the window and its inner splitter, so no main window is
// needed. The saved settings are the only link between them, and they are removed after each test
// and data row.
class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void comesBack_data();
    void comesBack();
    void nothingRememberedKeepsTheFirstSize();

private:
    QTemporaryDir settings;
};

void TestWindowPlacement::initTestCase()
{
    QVERIFY(settings.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
}

void TestWindowPlacement::cleanup()
{
    // Without this, the last test would find the 500 by 300 left by comesBack instead of nothing.
    QFile::remove(settings.filePath(QStringLiteral("velk/velk-extractor.conf")));
}

void TestWindowPlacement::comesBack_data()
{
    QTest::addColumn<QPoint>("closedAt");
    QTest::addColumn<bool>("onScreen");
    QTest::newRow("on the screen") << QPoint(40, 30) << true;
    QTest::newRow("off every screen") << QPoint(-20000, 15000) << false;
}

void TestWindowPlacement::comesBack()
{
    QFETCH(QPoint, closedAt);
    QFETCH(bool, onScreen);
    QList<int> sizes;
    QRect closed;
    {
        QSplitter splitter;
        splitter.addWidget(new QWidget);
        splitter.addWidget(new QWidget);
        splitter.setGeometry(QRect(closedAt, QSize(500, 300)));
        splitter.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splitter));
        splitter.setSizes({120, 380});
        // Read back rather than assumed: the handle takes some of the 500 pixels, so 120 and 380
        // need not both be granted.
        sizes = splitter.sizes();
        closed = splitter.geometry();
        WindowPlacement::save(&splitter, &splitter);
    }
    QSplitter splitter;
    splitter.addWidget(new QWidget);
    splitter.addWidget(new QWidget);
    WindowPlacement::restore(&splitter, &splitter);
    splitter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splitter));
    QCOMPARE(splitter.size(), QSize(500, 300));
    QCOMPARE(splitter.sizes(), sizes);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Overlap is enough here; the frame need not lie wholly within the screen.
    QVERIFY(screen.intersects(splitter.frameGeometry()));
    // The row at (-20000, 15000) must come back elsewhere, so only the row on the screen can
    // expect its exact geometry.
    if (onScreen)
        QCOMPARE(splitter.geometry(), closed);
}

void TestWindowPlacement::nothingRememberedKeepsTheFirstSize()
{
    QSplitter splitter;
    splitter.resize(430, 415);
    WindowPlacement::restore(&splitter, &splitter);
    QCOMPARE(splitter.size(), QSize(430, 415));
}

QTEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
