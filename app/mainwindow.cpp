#include "mainwindow.h"

#include "designstore.h"
#include "dirview.h"
#include "exportjob.h"
#include "exportprogress.h"
#include "exportwarning.h"
#include "velkview.h"

#include <QDir>
#include <QFileDialog>

MainWindow::MainWindow(QWidget *parent, Qt::WindowFlags flags)
    : MainWindow(DesignStore::defaultFolder(), parent, flags)
{
}

MainWindow::MainWindow(const QString &storeFolder, QWidget *parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
{
    ui.setupUi(this);
    setWindowTitle(QStringLiteral("VELK Extractor"));
    openStore(storeFolder);

    // Files dragged out to other programs are what a drop of the same items on a folder of
    // the folder tree writes, with the same progress and the same warning.
    ui.velkView->setDragOutExporter([this](const QByteArray &payload, const QString &folder) {
        ExportJob job(designsPath, folder, payload);
        new ExportProgress(&job, this);
        if (!job.run())
            ExportWarning::show(this, job.outcome());
        return job.topLevelEntries();
    });
}

MainWindow::~MainWindow() = default;

void MainWindow::openStore(const QString &folder)
{
    const DesignStore store(folder);
    designsPath = store.dataPath();
    ui.dirView->setDesignsPath(designsPath);
    ui.velkView->loadIndex(store.indexPath());
}

void MainWindow::askForStore()
{
    auto *dialog = new QFileDialog(this, tr("Open a design store"), QDir::homePath());
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::fileSelected, this, &MainWindow::openStore);
    dialog->open();
}
