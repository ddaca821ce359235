/*
 * Lets the user pick a design store and passes its folder on only after the store has proved
 * readable. The check sits in accept, which the dialog calls when a choice is confirmed: a problem
 * opens a message and leaves the chooser up, otherwise the chooser closes and then announces the
 * folder.
 */
#include "storechooser.h"

#include "designstore.h"
#include "readablestore.h"

#include <QMessageBox>

StoreChooser::StoreChooser(QWidget *window, const QString &startFolder)
    : QFileDialog(window, tr("Open a design store: a folder holding designs.idx and designs.bin"),
                  startFolder)
{
    setObjectName(QStringLiteral("storeChooser"));
    setOption(QFileDialog::DontUseNativeDialog);
    // This mode still lists files as long as ShowDirsOnly is off, so the name filter has something
    // to work on.
    setFileMode(QFileDialog::Directory);
    setAcceptMode(QFileDialog::AcceptOpen);
    setNameFilter(tr("A store's folder, or its designs.idx or designs.bin (%1)")
                      .arg(QStringLiteral("designs.idx designs.bin")));
    setLabelText(QFileDialog::Accept, tr("Open"));
    setAttribute(Qt::WA_DeleteOnClose);
}

void StoreChooser::accept()
{
    const QStringList chosen = selectedFiles();
    if (chosen.isEmpty())
        return;
    const QString folder = DesignStore::folderOf(chosen.first());
    const QString problem = ReadableStore::problemOf(DesignStore(folder));
    if (!problem.isEmpty()) {
        auto *refusal = new QMessageBox(QMessageBox::Warning, windowTitle(),
                                        tr("This holds no design store that can be read."),
                                        QMessageBox::Ok, this);
        refusal->setObjectName(QStringLiteral("storeRefusal"));
        refusal->setInformativeText(problem);
        refusal->setWindowModality(Qt::WindowModal);
        refusal->setAttribute(Qt::WA_DeleteOnClose);
        // The keyboard back in the chooser for the next choice.
        connect(refusal, &QDialog::finished, this, [this] { activateWindow(); });
        refusal->open();
        return;
    }
    // Closed as accepted without QFileDialog::accept, which takes folders alone in this mode.
    done(QDialog::Accepted);
    // Deletion on close waits for the event loop, so the chooser still exists here to send the
    // signal.
    emit storeChosen(folder);
}
