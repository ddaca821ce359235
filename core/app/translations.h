#ifndef TRANSLATIONS_H
#define TRANSLATIONS_H

class QLocale;

// The user's language for a program of the tool: Qt's own translations for the locale (its
// dialogs' buttons and labels, from QLibraryInfo::TranslationsPath, where Debian's
// qt6-translations-l10n puts them) and the tool's own (velk_<language>.qm), installed in
// share/velk-extractor/translations above the executable's folder, or, in the build tree, in
// translations/ beside it. A language without a file stays in English. Under every language
// lie the English forms of counts, built into the program: a count in the code's own text
// ("%n design(s)") reads "1 design" and "2 designs" wherever a language has no form of its own.
class Translations
{
public:
    // Installs the translators on the running application for locale; they live as long as
    // the application.
    static void install(const QLocale &locale);
    // The English forms of counts alone, as every program has them under its language.
    static void installEnglishCounts();
};

#endif
