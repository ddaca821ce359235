#ifndef UI_MAINWINDOW_H
#define UI_MAINWINDOW_H

class DirView;
class QHBoxLayout;
class QMainWindow;
class QSplitter;
class QWidget;
class VELKView;

// The main window's form: the catalogue on the left and the folder tree on the right of a
// horizontal splitter. The pointers do not own; the window owns every widget.
struct Ui_MainWindow
{
    QWidget *centralWidget = nullptr;
    QHBoxLayout *hboxLayout = nullptr;
    QSplitter *splitter = nullptr;
    VELKView *velkView = nullptr;
    DirView *dirView = nullptr;

    void setupUi(QMainWindow *window);
};

#endif
