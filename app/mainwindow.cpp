#include "mainwindow.h"

#include "designstore.h"
#include "dirview.h"
#include "exportjob.h"
#include "exportprogress.h"
#include "exportwarning.h"
#include "velkview.h"

MainWindow::MainWindow(QWidget *parent, Qt::WindowFlags flags)
    : MainWindow(DesignStore::defaultFolder(), parent, flags)
{
}

MainWindow::MainWindow(const QString &storeFolder, QWidget *parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
{
    ui.setupUi(this);
    setWindowTitle(QStringLiteral("VELK Extractor"));
    const DesignStore store(storeFolder);
    ui.dirView->setDesignsPath(store.dataPath());
    ui.velkView->loadIndex(store.indexPath());

    // Files dragged out to other programs are what a drop of the same items on a folder of
    // the folder tree writes, with the same progress and the same warning.
    const QString designsPath = store.dataPath();
    ui.velkView->setDragOutExporter([this, designsPath](const QByteArray &payload,
                                                        const QString &folder) {
        ExportJob job(designsPath, folder, payload);
        new ExportProgress(&job, this);
        if (!job.run())
            ExportWarning::show(this, job.outcome());
        return job.topLevelEntries();
    });
}

MainWindow::~MainWindow() = default;
