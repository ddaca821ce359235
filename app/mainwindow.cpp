#include "mainwindow.h"

#include "dirmodel.h"
#include "dirview.h"
#include "velkview.h"

#include <QCoreApplication>
#include <QMessageBox>

MainWindow::MainWindow(QWidget *parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
{
    ui.setupUi(this);
    setWindowTitle(QStringLiteral("VELK Extractor"));
    ui.velkView->loadIndex(QCoreApplication::applicationDirPath()
                           + QStringLiteral("/save/designs.idx"));

    // Files dragged out to other programs are what a drop of the same items on a folder of
    // the folder tree writes, with the same warning when anything fails.
    auto *folders = qobject_cast<DirModel *>(ui.dirView->QTreeView::model());
    ui.velkView->setDragOutExporter([this, folders](const QMimeData &data, const QString &folder) {
        if (!folders->dropMimeData(&data, Qt::CopyAction, -1, -1, folders->index(folder)))
            warnAboutFailures(folders->lastDropFailures());
    });
}

MainWindow::~MainWindow() = default;

// One warning per export, without blocking: the first few names and how many more.
void MainWindow::warnAboutFailures(const QStringList &failures)
{
    constexpr int Shown = 5;
    QString text = failures.size() == 1
        ? tr("Could not export this item:")
        : tr("Could not export these %1 items:").arg(failures.size());
    for (const QString &name : failures.mid(0, Shown))
        text += QLatin1Char('\n') + (name.isEmpty() ? tr("(unnamed)") : name);
    if (failures.size() > Shown)
        text += QLatin1Char('\n') + tr("and %1 more.").arg(failures.size() - Shown);
    auto *box = new QMessageBox(QMessageBox::Warning, tr("VELK Extractor"), text,
                                QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
