#ifndef TRANSLATIONS_H
#define TRANSLATIONS_H

class QLocale;

// The user's language for a program of the tool: Qt's own translations for the locale (its
// dialogs' buttons and labels, from QLibraryInfo::TranslationsPath, where Debian's
// qt6-translations-l10n puts them) and the tool's own (velk_<language>.qm), installed in
// share/velk-extractor/translations above the executable's folder, or, in the build tree, in
// translations/ beside it. A language without a file stays in English.
class Translations
{
public:
    // Installs the translators on the running application for locale; they live as long as
    // the application.
    static void install(const QLocale &locale);
};

#endif
