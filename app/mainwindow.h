#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include "ui_mainwindow.h"

#include <QMainWindow>

// The tool's window: the design catalogue beside the folder tree. The catalogue is loaded from
// save/designs.idx beside the executable before the window is first shown.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~MainWindow() override;

private:
    Ui_MainWindow ui;
};

#endif
