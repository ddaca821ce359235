#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include "ui_mainwindow.h"

#include <QMainWindow>

// The tool's window: the design catalogue beside the folder tree. The window decides where the
// store is and hands its files to both: the catalogue is loaded from its designs.idx before the
// window is first shown, and drops read its designs.bin. Designs dragged out of the catalogue
// into other programs are exported as a drop on the folder tree exports them.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // The store in save/ beside the executable.
    explicit MainWindow(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    // The store in storeFolder.
    explicit MainWindow(const QString &storeFolder, QWidget *parent = nullptr,
                        Qt::WindowFlags flags = {});
    ~MainWindow() override;

private:
    Ui_MainWindow ui;
};

#endif
