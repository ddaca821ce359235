#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include "ui_mainwindow.h"

#include <QMainWindow>
#include <QString>

class ExportRunner;
class StoreWatcher;

// The tool's window: the design catalogue beside the folder tree. The window decides where the
// store is: the catalogue is loaded from its designs.idx before the window is first shown, and
// the snapshot it took goes on to the folder tree, whose drops read its designs.bin. One export
// runner (ExportRunner) runs every export of the window: drops on the folder tree, and designs
// dragged out of the catalogue into other programs, exported as a drop on a folder exports them,
// and the catalogue's own export actions (CatalogueActions). Tab moves between the catalogue,
// which has the focus first, and the folder tree.
//
// The store's own application may save while the window is open: the catalogue follows the
// store (StoreWatcher), keeping what was expanded and selected, and every export checks that
// the store is still the one the catalogue shows; one that finds it changed writes nothing,
// the catalogue is loaded again and one warning says so.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // The store in save/ beside the executable.
    explicit MainWindow(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    // The store in storeFolder.
    explicit MainWindow(const QString &storeFolder, QWidget *parent = nullptr,
                        Qt::WindowFlags flags = {});
    ~MainWindow() override;

    // Reads the store in folder: the catalogue from its index, drops from its data file.
    void openStore(const QString &folder);
    // Asks for a store folder with a folder dialog that does not block, starting at home, and
    // opens the store chosen. Cancelling leaves the window as it is.
    void askForStore();

private:
    // Loads the catalogue again unless it shows the store as it is now.
    void followStore();

    Ui_MainWindow ui;
    StoreWatcher *storeWatcher;
    ExportRunner *exportRunner;
};

#endif
