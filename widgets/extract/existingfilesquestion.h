#ifndef EXISTINGFILESQUESTION_H
#define EXISTINGFILESQUESTION_H

#include "exportrequest.h"

#include <QCoreApplication>

#include <optional>

class QWidget;

// The window's question before an export writes over files with other content: the export is
// surveyed first (ExportPreview, which writes nothing), and where any file it would write is
// there with other bytes, the user is asked once for the whole export: "N files in FOLDER
// already exist with other content", with the first few names, and Replace (the default), Keep
// Both, Skip Them or Cancel (also Escape). A file that holds the bytes already is no question:
// dropping the same selection twice asks nothing.
//
// Every export of the window that a person starts on a folder asks this first (a drop or a
// paste on the folder tree, Export to…), before it goes to the window's export runner.
class ExistingFilesQuestion
{
    Q_DECLARE_TR_FUNCTIONS(ExistingFilesQuestion)

public:
    // The request with the choice made, or nothing when the user cancelled: then nothing is to
    // be written. Asks over window, and only where a file differs.
    static std::optional<ExportRequest> ask(QWidget *window, const ExportRequest &request);
};

#endif
