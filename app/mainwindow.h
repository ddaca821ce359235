#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include "ui_mainwindow.h"

#include <QMainWindow>

// The tool's window: the design catalogue beside the folder tree. The catalogue is loaded from
// save/designs.idx beside the executable before the window is first shown. Designs dragged out
// of the catalogue into other programs are exported as a drop on the folder tree exports them.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~MainWindow() override;

private:
    void warnAboutFailures(const QStringList &failures);

    Ui_MainWindow ui;
};

#endif
