/*
 * Surveys an export before it runs and, where files with other content are there, asks one
 * blocking question about them all. The request goes through the survey, then the message box, and
 * the clicked button is then written into a copy of it. The caller's own request stays as it was,
 * and an export without differing files comes back unasked.
 */
#include "existingfilesquestion.h"

#include "exportpreview.h"

#include <QDir>
#include <QFontMetrics>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

std::optional<ExportRequest> ExistingFilesQuestion::ask(QWidget *window,
                                                        const ExportRequest &request)
{
    // A destination that cannot be surveyed is the export's to report.
    ExportPreview preview(request, ExportPreview::Scope::WhatIsThere);
    if (!preview.survey())
        return request;
    const QList<QStringList> differing = preview.differing();
    if (differing.isEmpty())
        return request;

    constexpr int Shown = 5;
    const QString folder = QDir::toNativeSeparators(request.destination());
    const qsizetype count = differing.size();
    // The count is passed as a number to pick the plural form and as text for the locale's digit
    // grouping. One arg() call fills both places, so a "%1" within the folder's name stays as it
    // is.
    QMessageBox box(QMessageBox::Question, tr("VELK Extractor"),
                    tr("%1 file(s) in %2 already exist(s) with other content.", nullptr, int(count))
                        .arg(QLocale().toString(count), folder),
                    QMessageBox::NoButton, window);
    box.setObjectName(QStringLiteral("existingFilesQuestion"));
    // A name of any length takes one line of the box: elided in its middle, from its two ends
    // alone, since eliding lays the whole text out.
    constexpr qsizetype ElideInputLimit = 512;
    constexpr int NameWidthInCharacters = 60;
    const QFontMetrics metrics(box.font());
    QStringList names;
    for (const QStringList &path : differing.mid(0, Shown)) {
        QString name = path.join(QLatin1Char('/'));
        // A name of 600 characters becomes its first 256, "…" and its last 256; one of 512 is
        // elided whole.
        if (name.size() > ElideInputLimit) {
            name = name.left(ElideInputLimit / 2) + QChar(0x2026) + name.right(ElideInputLimit / 2);
        }
        names.append(metrics.elidedText(name, Qt::ElideMiddle,
                                        metrics.averageCharWidth() * NameWidthInCharacters));
    }
    // Seven differing files give five names and "and 2 more".
    if (count > Shown)
        names.append(tr("and %1 more").arg(QLocale().toString(count - Shown)));
    box.setInformativeText(names.join(QLatin1Char('\n')));
    QPushButton *replace = box.addButton(tr("&Replace"), QMessageBox::AcceptRole);
    QPushButton *keep = box.addButton(tr("&Keep Both"), QMessageBox::AcceptRole);
    QPushButton *skip = box.addButton(tr("&Skip Them"), QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    replace->setObjectName(QStringLiteral("replace"));
    keep->setObjectName(QStringLiteral("keepBoth"));
    skip->setObjectName(QStringLiteral("skip"));
    box.setDefaultButton(replace);
    box.setEscapeButton(cancel);
    box.exec();

    ExportRequest answered = request;
    // Replace leaves the request's setting for existing files untouched; Cancel and Escape fall
    // through to the empty result.
    if (box.clickedButton() == keep)
        answered.setExistingFiles(ExistingFiles::Keep);
    else if (box.clickedButton() == skip)
        answered.setExistingFiles(ExistingFiles::Skip);
    else if (box.clickedButton() != replace)
        return std::nullopt;
    return answered;
}
