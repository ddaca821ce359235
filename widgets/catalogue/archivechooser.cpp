/*
 * Asks for an archive's file name and announces it with a suffix. The dialog's filters double as
 * the list of suffixes: a name not recognised as an archive's gets the suffix of the selected
 * filter. The dialog deletes itself on closing, and this object goes with it.
 */
#include "archivechooser.h"

#include "archiveexportjob.h"

#include <QFileDialog>
#include <QRegularExpression>

namespace {

// The formats as the dialog's filters; each filter's one pattern gives its suffix.
QStringList nameFilters()
{
    return {ArchiveChooser::tr("Zip archive (*.zip)"), ArchiveChooser::tr("Tar archive (*.tar)"),
            ArchiveChooser::tr("Tar archive, gzip (*.tar.gz)"),
            ArchiveChooser::tr("Tar archive, xz (*.tar.xz)"),
            ArchiveChooser::tr("Tar archive, Zstandard (*.tar.zst)")};
}

QString suffixOf(const QString &filter)
{
    // Captures the pattern in the closing brackets without its star: "Tar archive, gzip
    // (*.tar.gz)" gives ".tar.gz". Translated filters must keep that ending, or the suffix comes
    // back empty.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("\\(\\*(\\.[a-z.]+)\\)$")).match(filter);
    return match.captured(1);
}

} // namespace

ArchiveChooser::ArchiveChooser(QWidget *window, const QString &folder)
    : QObject(window)
    , dialog(new QFileDialog(window, tr("Export as Archive"), folder))
{
    dialog->setObjectName(QStringLiteral("exportArchiveChooser"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters(nameFilters());
    dialog->setLabelText(QFileDialog::Accept, tr("Export"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::fileSelected, this, &ArchiveChooser::accept);
    connect(dialog, &QObject::destroyed, this, &QObject::deleteLater);
}

void ArchiveChooser::open()
{
    dialog->open();
}

void ArchiveChooser::accept(const QString &file)
{
    const QString archive = ArchiveExportJob::isArchiveName(file)
        ? file
        : file + suffixOf(dialog->selectedNameFilter());
    emit chosen(archive);
}
