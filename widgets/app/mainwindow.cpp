#include "mainwindow.h"

#include "catalogueactions.h"
#include "designstore.h"
#include "dirview.h"
#include "exportrunner.h"
#include "storewatcher.h"
#include "velkview.h"

#include <QDir>
#include <QFileDialog>

MainWindow::MainWindow(QWidget *parent, Qt::WindowFlags flags)
    : MainWindow(DesignStore::defaultFolder(), parent, flags)
{
}

MainWindow::MainWindow(const QString &storeFolder, QWidget *parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
    , storeWatcher(new StoreWatcher(this))
    , exportRunner(new ExportRunner(this))
{
    ui.setupUi(this);
    setWindowTitle(QStringLiteral("VELK Extractor"));
    connect(ui.velkView, &VELKView::catalogueLoaded, this,
            [this] { ui.dirView->setStore(ui.velkView->loadedStore()); });
    connect(storeWatcher, &StoreWatcher::changed, this, &MainWindow::followStore);
    connect(exportRunner, &ExportRunner::storeChanged, ui.velkView, &VELKView::reloadStore);
    ui.dirView->setExportRunner(exportRunner);
    // Files dragged out to other programs are what a drop of the same items on a folder of
    // the folder tree writes, with the same progress and the same warning: read from the store
    // the drag was made from, which the window may have left for another one since.
    ui.velkView->setDragOutExporter(
        [this](const ExportRequest &request) { return exportRunner->runForDragTarget(request); });
    new CatalogueActions(ui.velkView, exportRunner);
    // Tab goes from the catalogue to the folder tree and back, the catalogue first.
    setTabOrder(ui.velkView, ui.dirView);
    ui.velkView->setFocus();
    openStore(storeFolder);
}

MainWindow::~MainWindow() = default;

void MainWindow::openStore(const QString &folder)
{
    const DesignStore store(folder);
    // Watched from before the read, so that a save during it is not missed.
    storeWatcher->watch(store);
    ui.velkView->loadStore(store);
}

void MainWindow::followStore()
{
    const StoreSnapshot shown = ui.velkView->loadedStore();
    if (shown.now() != shown)
        ui.velkView->reloadStore();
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
