#ifndef WINDOWPLACEMENT_H
#define WINDOWPLACEMENT_H

class QSplitter;
class QWidget;

// Where the window was, remembered between runs in the tool's settings: its size and position
// (QWidget::saveGeometry) and where its splitter divides it (QSplitter::saveState). A window
// remembered where no screen shows it now comes back on a screen: restoreGeometry moves it
// onto the screen it was on, or onto the primary one when that screen has gone. Without
// anything remembered, the window keeps the size and place it was given.
class WindowPlacement
{
public:
    static void restore(QWidget *window, QSplitter *splitter);
    static void save(const QWidget *window, const QSplitter *splitter);
};

#endif
