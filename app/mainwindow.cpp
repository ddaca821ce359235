#include "mainwindow.h"

#include "velkview.h"

#include <QCoreApplication>

MainWindow::MainWindow(QWidget *parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
{
    ui.setupUi(this);
    setWindowTitle(QStringLiteral("VELK Extractor"));
    ui.velkView->loadIndex(QCoreApplication::applicationDirPath()
                           + QStringLiteral("/save/designs.idx"));
}

MainWindow::~MainWindow() = default;
