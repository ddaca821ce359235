#ifndef FUZZSUPPORT_H
#define FUZZSUPPORT_H

#include <QApplication>
#include <QByteArray>
#include <QtEndian>

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <unordered_set>

// A broken invariant is a crash to libFuzzer: it keeps the input and stops.
#define FUZZ_CHECK(condition, what)                                                      \
    do {                                                                                 \
        if (!(condition)) {                                                              \
            std::fprintf(stderr, "invariant broken: %s (%s, %s:%d)\n", what, #condition, \
                         __FILE__, __LINE__);                                            \
            std::abort();                                                                \
        }                                                                                \
    } while (false)

// One application object for the whole run, on the offscreen platform: the catalogue and the
// folder model need one, and no window system is needed. Qt's warnings about what damaged
// inputs make it do (a seek to a negative offset, say) would flood the log, so they are
// dropped; a fatal message still aborts.
inline void startApplication()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "velk-fuzz";
    static char *argv[] = {name, nullptr};
    static QApplication *application = new QApplication(argc, argv);
    Q_UNUSED(application);
}

// What every .mlt file must be, whatever went in: a zero header, then whole 12-byte entries,
// each with 01 00 at bytes 8-9, no two equal.
inline void checkMlt(const QByteArray &mlt)
{
    FUZZ_CHECK(mlt.size() >= 4 && (mlt.size() - 4) % 12 == 0, ".mlt is 4 + 12n bytes long");
    FUZZ_CHECK(qFromLittleEndian<qint32>(mlt.constData()) == 0, ".mlt header is zero");
    std::unordered_set<std::string_view> entries;
    for (qsizetype at = 4; at < mlt.size(); at += 12) {
        const std::string_view entry(mlt.constData() + at, 12);
        FUZZ_CHECK(entry[8] == 1 && entry[9] == 0, "bytes 8-9 of an entry are 01 00");
        FUZZ_CHECK(entries.insert(entry).second, "no entry is repeated");
    }
}

#endif
