#ifndef STORECHOOSER_H
#define STORECHOOSER_H

#include <QFileDialog>
#include <QString>

// The store chooser: the toolkit's own file dialog, titled with what to pick (a folder holding
// designs.idx and designs.bin), showing folders and those two files, and taking the folder or
// either file. A choice that holds no readable store (ReadableStore) is refused in the dialog:
// a message over it gives the reason, and the chooser stays open for another choice. The
// toolkit's own dialog rather than the desktop's, since only that one can refuse a choice
// while it is open. Does not block; goes when it closes.
class StoreChooser : public QFileDialog
{
    Q_OBJECT

public:
    // A chooser over window, starting in startFolder.
    StoreChooser(QWidget *window, const QString &startFolder);

signals:
    // A readable store was chosen: its folder.
    void storeChosen(const QString &folder);

public slots:
    void accept() override;
};

#endif
