#ifndef WINDOWPLACEMENT_H
#define WINDOWPLACEMENT_H

class QSplitter;
class QWidget;

// Where the window was, remembered between runs in the tool's settings: its size and position
// (QWidget::saveGeometry) and where its splitter divides it (QSplitter::saveState). A window
// restored where no screen shows any of it comes back in the middle of the primary screen.
// Without anything remembered, the window keeps the size and place it was given.
class WindowPlacement
{
public:
    static void restore(QWidget *window, QSplitter *splitter);
    static void save(const QWidget *window, const QSplitter *splitter);
};

#endif
