// The shipped languages: every string of the code has a finished translation in each .ts of
// translations/, with the same placeholders, and every count has its English forms; both
// programs speak German and French as the locale asks, counts in each language's plural
// (French "0 modèle", German "0 Entwürfe"); Qt's own dialog buttons are in German; and
// velk-export's counts on a terminal are grouped as the locale groups them.

#include "storewriter.h"
#include "translations.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

struct Message
{
    QString context;
    QString source;
    QStringList translations; // one, or a count's forms
    bool finished = false;
};

QList<Message> messagesOf(const QString &tsPath)
{
    QList<Message> messages;
    QFile file(tsPath);
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    QString context;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            message = Message{context, {}, {}, false};
        } else if (xml.name() == QLatin1String("source")) {
            message.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            const bool finished = xml.attributes().value(QLatin1String("type")).isEmpty();
            // A count's translation holds its forms; any other, its text.
            QString text;
            QStringList forms;
            for (xml.readNext(); !xml.isEndElement(); xml.readNext()) {
                if (xml.isCharacters())
                    text += xml.text();
                else if (xml.isStartElement())
                    forms.append(xml.readElementText());
            }
            message.translations = forms.isEmpty() ? QStringList{text} : forms;
            message.finished = finished && !message.translations.contains(QString());
            messages.append(message);
        }
    }
    return messages;
}

// The placeholders of a text, %1 and %L1 alike, in order of number.
QStringList placeholdersOf(const QString &text)
{
    QStringList found;
    static const QRegularExpression placeholder(QStringLiteral("%L?(\\d+)"));
    for (auto it = placeholder.globalMatch(text); it.hasNext();)
        found.append(it.next().captured(0));
    found.sort();
    return found;
}

QString keyOf(const Message &message)
{
    return message.context + QLatin1String(": ") + message.source;
}

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void everyStringIsTranslated_data();
    void everyStringIsTranslated();
    void programsSpeakTheLocalesLanguage_data();
    void programsSpeakTheLocalesLanguage();
    void qtsOwnButtonsInGerman();
    void countsGroupedOnATerminal_data();
    void countsGroupedOnATerminal();
    void countsInTheLanguagesPlural_data();
    void countsInTheLanguagesPlural();

private:
    // velk-export's output on a terminal of its own (script, from util-linux) in the locale,
    // with its exit code.
    static QString onTerminal(const QString &locale, const QString &arguments, int &exitCode);
};

void TestTranslations::everyStringIsTranslated_data()
{
    QTest::addColumn<QString>("ts");
    const QStringList shipped =
        QDir(QStringLiteral(VELK_SOURCE_DIR "/translations")).entryList({"velk_*.ts"});
    QVERIFY(shipped.size() >= 2);
    for (const QString &name : shipped)
        QTest::newRow(qPrintable(name)) << QStringLiteral(VELK_SOURCE_DIR "/translations/") + name;
}

// The strings are read from the code afresh, so that a string added since the .ts was last
// brought up to date (cmake --build BUILD --target update_translations) is listed as missing.
void TestTranslations::everyStringIsTranslated()
{
    QFETCH(QString, ts);
    QTemporaryDir work;
    const QString fresh = work.filePath(QStringLiteral("fresh.ts"));
    QProcess lupdate;
    lupdate.setWorkingDirectory(QStringLiteral(VELK_SOURCE_DIR));
    QStringList arguments{QStringLiteral("-silent"), QStringLiteral("-locations"),
                          QStringLiteral("none")};
    // English gives only the forms of counts.
    if (ts.endsWith(QLatin1String("/velk_en.ts")))
        arguments.append(QStringLiteral("-pluralonly"));
    arguments += QStringList{QStringLiteral("core"), QStringLiteral("widgets"),
                             QStringLiteral("cli"),  QStringLiteral("app"),
                             QStringLiteral("-ts"),  fresh};
    lupdate.start(QStringLiteral(LUPDATE), arguments);
    QVERIFY(lupdate.waitForFinished(60000));
    QCOMPARE(lupdate.exitCode(), 0);

    QHash<QString, Message> shipped;
    for (const Message &message : messagesOf(ts))
        shipped.insert(keyOf(message), message);
    QStringList missing;
    QStringList mismatched;
    const QList<Message> code = messagesOf(fresh);
    QVERIFY(!code.isEmpty());
    for (const Message &message : code) {
        const auto it = shipped.constFind(keyOf(message));
        if (it == shipped.constEnd() || !it->finished)
            missing.append(keyOf(message));
        else if (std::any_of(it->translations.cbegin(), it->translations.cend(),
                             [&](const QString &translation) {
                                 return placeholdersOf(translation)
                                     != placeholdersOf(message.source);
                             }))
            mismatched.append(keyOf(message) + QLatin1String(" -> ")
                              + it->translations.join(QLatin1String(" | ")));
    }
    QVERIFY2(missing.isEmpty(),
             qPrintable(QStringLiteral("%1 strings without a translation in %2:\n  %3")
                            .arg(missing.size())
                            .arg(ts, missing.join(QLatin1String("\n  ")))));
    QVERIFY2(mismatched.isEmpty(),
             qPrintable(QStringLiteral("placeholders differ in %1:\n  %2")
                            .arg(ts, mismatched.join(QLatin1String("\n  ")))));
}

void TestTranslations::programsSpeakTheLocalesLanguage_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("said");

    QTest::newRow("velk-export, German") << VELK_EXPORT << QStringList{} << "de_DE.UTF-8"
                                         << "Aufruf: velk-export";
    QTest::newRow("velk-export, French") << VELK_EXPORT << QStringList{} << "fr_FR.UTF-8"
                                         << "usage : velk-export";
    QTest::newRow("the window, German")
        << VELK_EXTRACTOR << QStringList{"--help"} << "de_DE.UTF-8"
        << "Exportiert Entwürfe eines Entwurfsspeichers als .mlt-Dateien.";
    QTest::newRow("the window, French")
        << VELK_EXTRACTOR << QStringList{"--help"} << "fr_FR.UTF-8"
        << "Exporte les modèles d’un magasin de modèles en fichiers .mlt.";
}

void TestTranslations::programsSpeakTheLocalesLanguage()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, locale);
    QFETCH(QString, said);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LANGUAGE"));
    environment.insert(QStringLiteral("LC_ALL"), locale);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    QVERIFY(process.waitForFinished(30000));
    const QString output = QString::fromUtf8(process.readAllStandardOutput()
                                             + process.readAllStandardError());
    QVERIFY2(output.contains(said), qPrintable(output));
}

void TestTranslations::qtsOwnButtonsInGerman()
{
    Translations::install(QLocale(QLocale::German, QLocale::Germany));
    QDialogButtonBox buttons(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
    QCOMPARE(buttons.button(QDialogButtonBox::Open)->text(), QStringLiteral("Öffnen"));
}

void TestTranslations::countsGroupedOnATerminal_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("said");
    QTest::newRow("German") << "de_DE.UTF-8"
                            << "Export: 1.200 von 1.200 Entwürfen";
    QTest::newRow("English") << "en_GB.UTF-8"
                             << "Exporting: 1,200 of 1,200 designs";
}

// velk-export's progress, shown on a terminal alone: a terminal of its own (script, from
// util-linux) in the locale's language and grouping.
void TestTranslations::countsGroupedOnATerminal()
{
    QFETCH(QString, locale);
    QFETCH(QString, said);
    QTemporaryDir work;
    StoreWriter writer;
    for (int i = 0; i < 1200; ++i)
        writer.addDesign("G", "S", QByteArray("D") + QByteArray::number(i),
                         {{0, 1, 2, 3, 4, 5, 0}});
    QVERIFY(writer.writeTo(work.filePath(QStringLiteral("store"))));
    QVERIFY(QDir(work.path()).mkdir(QStringLiteral("out")));

    int exitCode = -1;
    const QString output = onTerminal(locale,
                                      QStringLiteral("--store '%1' export --to '%2' --all")
                                          .arg(work.filePath(QStringLiteral("store")),
                                               work.filePath(QStringLiteral("out"))),
                                      exitCode);
    QCOMPARE(exitCode, 0);
    QVERIFY2(output.contains(said), qPrintable(output));
}

void TestTranslations::countsInTheLanguagesPlural_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("said");
    const QString english = QStringLiteral("en_GB.UTF-8");
    const QString french = QStringLiteral("fr_FR.UTF-8");
    const QString german = QStringLiteral("de_DE.UTF-8");
    QTest::newRow("English, one") << english << "G/One"
                                  << "Exported 1 design (";
    QTest::newRow("English, two") << english << "G/Two"
                                  << "Exported 2 designs (";
    QTest::newRow("English, none") << english << "G/Kept"
                                   << "Exported 0 designs (";
    QTest::newRow("English, skipped") << english << "G/Kept"
                                      << "; 1 skipped";
    QTest::newRow("French, none") << french << "G/Kept"
                                  << "Export de 0 modèle (";
    QTest::newRow("French, one") << french << "G/One"
                                 << "Export de 1 modèle (";
    QTest::newRow("French, two") << french << "G/Two"
                                 << "Export de 2 modèles (";
    QTest::newRow("German, none") << german << "G/Kept"
                                  << "0 Entwürfe (";
    QTest::newRow("German, one") << german << "G/One"
                                 << "1 Entwurf (";
    QTest::newRow("French, progress of one") << french << "G/One"
                                             << "Export : 1 sur 1 modèle\r";
    QTest::newRow("French, progress of two") << french << "G/Two"
                                             << "Export : 2 sur 2 modèles\r";
    QTest::newRow("English, progress of one") << english << "G/One"
                                              << "Exporting: 1 of 1 design\r";
    QTest::newRow("German, progress of one") << german << "G/One"
                                             << "Export: 1 von 1 Entwurf\r";
    QTest::newRow("a language without a file") << QStringLiteral("es_ES.UTF-8") << "G/One"
                                               << "Exported 1 design (";
}

// The summary of an export of none, one and two designs, and its last progress, which counts
// by the designs planned: the one that is there already with other content is skipped.
void TestTranslations::countsInTheLanguagesPlural()
{
    QFETCH(QString, locale);
    QFETCH(QString, item);
    QFETCH(QString, said);
    QTemporaryDir work;
    StoreWriter writer;
    const QList<ComponentRecord> records{{0, 1, 2, 3, 4, 5, 0}};
    writer.addDesign("G", "One", "A", records);
    writer.addDesign("G", "Two", "B", records);
    writer.addDesign("G", "Two", "C", records);
    writer.addDesign("G", "Kept", "K", records);
    QVERIFY(writer.writeTo(work.filePath(QStringLiteral("store"))));
    QVERIFY(QDir(work.path()).mkpath(QStringLiteral("out/Kept")));
    QFile kept(work.filePath(QStringLiteral("out/Kept/K.mlt")));
    QVERIFY(kept.open(QIODevice::WriteOnly) && kept.write("other") == 5);
    kept.close();

    int exitCode = -1;
    const QString output =
        onTerminal(locale,
                   QStringLiteral("--store '%1' export --existing skip --to '%2' '%3'")
                       .arg(work.filePath(QStringLiteral("store")),
                            work.filePath(QStringLiteral("out")), item),
                   exitCode);
    QCOMPARE(exitCode, 0);
    QVERIFY2(output.contains(said), qPrintable(output));
}

QString TestTranslations::onTerminal(const QString &locale, const QString &arguments, int &exitCode)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LANGUAGE"));
    environment.insert(QStringLiteral("LC_ALL"), locale);
    QProcess terminal;
    terminal.setProcessEnvironment(environment);
    terminal.start(QStringLiteral("script"),
                   {QStringLiteral("-qec"),
                    QStringLiteral("'%1' %2").arg(QStringLiteral(VELK_EXPORT), arguments),
                    QStringLiteral("/dev/null")});
    if (!terminal.waitForFinished(60000))
        return QString();
    exitCode = terminal.exitCode();
    return QString::fromUtf8(terminal.readAllStandardOutput());
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
