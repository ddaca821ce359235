#include "mainwindow.h"

#include "catalogueactions.h"
#include "designstore.h"
#include "dirview.h"
#include "exportrunner.h"
#include "recentstores.h"
#include "shownfolder.h"
#include "storechooser.h"
#include "storedrop.h"
#include "storewatcher.h"
#include "velkview.h"
#include "viewcontextmenu.h"
#include "windowplacement.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

MainWindow::MainWindow(QWidget *parent, Qt::WindowFlags flags)
    : MainWindow(DesignStore::defaultFolder(), parent, flags)
{
}

MainWindow::MainWindow(const QString &storeFolder, QWidget *parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
    , storeWatcher(new StoreWatcher(this))
    , exportRunner(new ExportRunner(this))
    , openAction(new QAction(tr("Open a Design Store…"), this))
    , recentMenu(std::make_unique<QMenu>(tr("Open Recent")))
    , quitAction(new QAction(tr("Quit"), this))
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

    openAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(openAction, &QAction::triggered, this, &MainWindow::askForStore);
    connect(recentMenu.get(), &QMenu::aboutToShow, this, &MainWindow::fillRecentMenu);
    // Quitting is closing: the same cancel of a running export, from the progress dialog too.
    quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quitAction->setShortcutContext(Qt::ApplicationShortcut);
    connect(quitAction, &QAction::triggered, this, &QWidget::close);
    addActions({openAction, quitAction});
    if (auto *menu = ui.velkView->findChild<ViewContextMenu *>()) {
        auto *separator = new QAction(this);
        separator->setSeparator(true);
        menu->addActions({separator, openAction, recentMenu->menuAction(), quitAction});
    }
    connect(new StoreDrop(ui.velkView), &StoreDrop::storeDropped, this, &MainWindow::openStore);

    // Tab goes from the catalogue to the folder tree and back, the catalogue first. Screen
    // readers take the views in the order of the splitter's children: the catalogue first too.
    setTabOrder(ui.velkView, ui.dirView);
    ui.velkView->stackUnder(ui.dirView);
    ui.velkView->setFocus();
    WindowPlacement::restore(this, ui.splitter);
    if (storeFolder.isEmpty())
        nameViews();
    else
        openStore(storeFolder);
}

MainWindow::~MainWindow() = default;

void MainWindow::openStore(const QString &folder)
{
    const DesignStore store(folder);
    // Watched from before the read, so that a save during it is not missed.
    storeWatcher->watch(store);
    ui.velkView->loadStore(store);
    storeShown = folder;
    if (ui.velkView->problem().isEmpty())
        RecentStores::remember(folder);
    nameViews();
}

void MainWindow::followStore()
{
    const StoreSnapshot shown = ui.velkView->loadedStore();
    if (shown.now() != shown)
        ui.velkView->reloadStore();
}

void MainWindow::askForStore()
{
    if (chooser) {
        chooser->raise();
        chooser->activateWindow();
        return;
    }
    const QString above = storeShown.isEmpty() ? QString() : QFileInfo(storeShown).absolutePath();
    chooser = new StoreChooser(this,
                               above.isEmpty() || !QFileInfo(above).isDir() ? QDir::homePath()
                                                                            : above);
    connect(chooser, &StoreChooser::storeChosen, this, &MainWindow::openStore);
    chooser->open();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    WindowPlacement::save(this, ui.splitter);
    QMainWindow::closeEvent(event);
}

void MainWindow::nameViews()
{
    ui.velkView->setAccessibleName(storeShown.isEmpty()
                                       ? tr("Designs: no store open")
                                       : tr("Designs in %1").arg(ShownFolder::of(storeShown)));
    ui.velkView->setAccessibleDescription(
        tr("The designs of the store by group and subgroup. Drag them onto a folder, or press "
           "Ctrl+E, to export them; Ctrl+O opens another store."));
    ui.dirView->setAccessibleName(tr("Folders to export into"));
    ui.dirView->setAccessibleDescription(
        tr("The folders of this computer. Designs dropped on a folder are exported into it."));
}

void MainWindow::fillRecentMenu()
{
    recentMenu->clear();
    const QStringList folders = RecentStores::folders();
    for (const QString &folder : folders) {
        QAction *action = recentMenu->addAction(ShownFolder::of(folder));
        connect(action, &QAction::triggered, this, [this, folder] { openStore(folder); });
    }
    if (folders.isEmpty())
        recentMenu->addAction(tr("No stores opened yet"))->setEnabled(false);
}
