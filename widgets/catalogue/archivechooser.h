#ifndef ARCHIVECHOOSER_H
#define ARCHIVECHOOSER_H

#include <QObject>
#include <QString>

class QFileDialog;
class QWidget;

// Asks for the name of an archive to export into, with a save dialog over the window that does
// not block: in folder, a filter for each format an archive export writes (zip first), and a
// name that ends in none of their suffixes gets the chosen filter's. chosen() follows once the
// dialog has closed with a name; the chooser goes with the dialog.
class ArchiveChooser : public QObject
{
    Q_OBJECT

public:
    ArchiveChooser(QWidget *window, const QString &folder);

    // Shows the dialog.
    void open();

signals:
    void chosen(const QString &archive);

private:
    void accept(const QString &file);

    QFileDialog *const dialog;
};

#endif
