/*
 * Stacks up to three translators on the application: English counts, Qt's texts, then the tool's
 * own. The application object must exist first, since it becomes the parent that deletes them. A
 * translator whose file does not load is deleted at once, so its layer is simply absent.
 */
#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void Translations::installEnglishCounts()
{
    auto *english = new QTranslator(QCoreApplication::instance());
    if (english->load(QStringLiteral(":/velk/translations/velk_en.qm")))
        QCoreApplication::installTranslator(english);
    else
        delete english;
}

void Translations::install(const QLocale &locale)
{
    // The last translator installed is asked first: English lies under the user's language.
    installEnglishCounts();
    auto *qt = new QTranslator(QCoreApplication::instance());
    // Loading by locale goes from the specific to the general: for de_DE, qtbase_de_DE is tried
    // before qtbase_de.
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;

    const QString programFolder = QCoreApplication::applicationDirPath();
    for (const QString &folder :
         {programFolder + QStringLiteral("/../share/velk-extractor/translations"),
          programFolder + QStringLiteral("/translations")}) {
        auto *own = new QTranslator(QCoreApplication::instance());
        if (own->load(locale, QStringLiteral("velk"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(own);
            // The first folder with a fitting file wins, so the tool's texts are never installed
            // twice.
            return;
        }
        delete own;
    }
}
