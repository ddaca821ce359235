/*
 * Creates the main window's widgets and nests them: the two views in a splitter, the splitter in a
 * layout with margins, the layout in the central widget. The pointers are null until setupUi has
 * run.
 */
#include "ui_mainwindow.h"

#include "dirview.h"
#include "velkview.h"

#include <QHBoxLayout>
#include <QMainWindow>
#include <QSplitter>

void Ui_MainWindow::setupUi(QMainWindow *window)
{
    window->setObjectName(QStringLiteral("MainWindow"));
    window->resize(QSize(430, 415).expandedTo(window->minimumSizeHint()));

    centralWidget = new QWidget(window);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));

    hboxLayout = new QHBoxLayout(centralWidget);
    hboxLayout->setSpacing(6);
    hboxLayout->setContentsMargins(8, 8, 8, 8);
    hboxLayout->setObjectName(QStringLiteral("hboxLayout"));

    splitter = new QSplitter(centralWidget);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setOrientation(Qt::Horizontal);

    // A splitter places its widgets in the order they are added, so this one has to come first to
    // stand on the left.
    velkView = new VELKView(splitter);
    velkView->setObjectName(QStringLiteral("velkView"));
    splitter->addWidget(velkView);

    dirView = new DirView(splitter);
    dirView->setObjectName(QStringLiteral("dirView"));
    splitter->addWidget(dirView);

    hboxLayout->addWidget(splitter);
    window->setCentralWidget(centralWidget);
}
