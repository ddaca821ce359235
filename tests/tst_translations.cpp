// The shipped languages: every string of the code has a finished translation in each .ts of
// translations/, with the same placeholders; both programs speak German and French as the
// locale asks; Qt's own dialog buttons are in German; and velk-export's counts on a terminal
// are grouped as the locale groups them.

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
    QString translation;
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
            const QStringView type = xml.attributes().value(QLatin1String("type"));
            message.translation = xml.readElementText();
            message.finished = type.isEmpty() && !message.translation.isEmpty();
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
    lupdate.start(QStringLiteral(LUPDATE),
                  {QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none"),
                   QStringLiteral("core"), QStringLiteral("widgets"), QStringLiteral("cli"),
                   QStringLiteral("app"), QStringLiteral("-ts"), fresh});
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
        else if (placeholdersOf(it->translation) != placeholdersOf(message.source))
            mismatched.append(keyOf(message) + QLatin1String(" -> ") + it->translation);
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

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LANGUAGE"));
    environment.insert(QStringLiteral("LC_ALL"), locale);
    QProcess terminal;
    terminal.setProcessEnvironment(environment);
    const QString command = QStringLiteral("'%1' --store '%2' export --to '%3' --all")
                                .arg(QStringLiteral(VELK_EXPORT),
                                     work.filePath(QStringLiteral("store")),
                                     work.filePath(QStringLiteral("out")));
    terminal.start(QStringLiteral("script"),
                   {QStringLiteral("-qec"), command, QStringLiteral("/dev/null")});
    QVERIFY(terminal.waitForFinished(60000));
    QCOMPARE(terminal.exitCode(), 0);
    const QString output = QString::fromUtf8(terminal.readAllStandardOutput());
    QVERIFY2(output.contains(said), qPrintable(output));
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
