#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include "ui_mainwindow.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <memory>

class ExportRunner;
class QAction;
class QMenu;
class StoreChooser;
class StoreWatcher;

// The tool's window: the design catalogue beside the folder tree. The window decides where the
// store is: the catalogue is loaded from its designs.idx before the window is first shown, and
// the snapshot it took goes on to the folder tree, whose drops read its designs.bin. One export
// runner (ExportRunner) runs every export of the window: drops on the folder tree, and designs
// dragged out of the catalogue into other programs, exported as a drop on a folder exports them,
// and the catalogue's own export actions (CatalogueActions). Tab moves between the catalogue,
// which has the focus first, and the folder tree.
//
// Stores are opened with "Open a Design Store…" (Ctrl+O, StoreChooser), from "Open Recent"
// (the last five, RecentStores), both also in the catalogue's context menu, or by dropping a
// store's folder or file on the catalogue (StoreDrop). Without a store the catalogue says how
// to open one; a store that cannot be read leaves the catalogue saying why. Each store read
// becomes the newest of the recent ones. "Quit" (Ctrl+Q) closes the window, which cancels a
// running export. The window's size, place and splitter come back as they were (WindowPlacement);
// both views carry accessible names and descriptions for screen readers.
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
    // The store in storeFolder; none when storeFolder is empty.
    explicit MainWindow(const QString &storeFolder, QWidget *parent = nullptr,
                        Qt::WindowFlags flags = {});
    ~MainWindow() override;

    // Reads the store in folder: the catalogue from its index, drops from its data file.
    void openStore(const QString &folder);
    // Opens the store chooser, which does not block, in the folder above the store shown, else
    // at home; a store chosen is opened. Cancelling leaves the window as it is. While one is
    // open, brings it to the front.
    void askForStore();

protected:
    // Remembers where the window is.
    void closeEvent(QCloseEvent *event) override;

private:
    // Loads the catalogue again unless it shows the store as it is now.
    void followStore();
    // Names the views for screen readers after the store shown.
    void nameViews();
    void fillRecentMenu();

    Ui_MainWindow ui;
    StoreWatcher *storeWatcher;
    ExportRunner *exportRunner;
    QAction *openAction;
    // Without a parent, so that the window's only menus are the context menus it opens.
    const std::unique_ptr<QMenu> recentMenu;
    QAction *quitAction;
    QPointer<StoreChooser> chooser;
    // The folder of the store last loaded, readable or not; empty before the first.
    QString storeShown;
};

#endif
