#ifndef FUZZSUPPORT_H
#define FUZZSUPPORT_H

#include "mltreference.h"

#include <QApplication>
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdio>
#include <cstdlib>

// A broken invariant is a crash to libFuzzer: it keeps the input and stops.
#define FUZZ_CHECK(condition, what)                                                                \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "invariant broken: %s (%s, %s:%d)\n", what, #condition, __FILE__, \
                         __LINE__);                                                                \
            std::abort();                                                                          \
        }                                                                                          \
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

// The run's one folder in memory (/dev/shm), named after prefix at the first call, and removed
// when the run ends: libFuzzer ends a run with exit(), which destroys it. A run that crashes
// leaves it to be looked at.
inline QTemporaryDir *memoryFolder(const char *prefix)
{
    static QTemporaryDir folder(QStringLiteral("/dev/shm/%1-XXXXXX").arg(QLatin1String(prefix)));
    FUZZ_CHECK(folder.isValid(), "a work folder in /dev/shm");
    return &folder;
}

// What every .mlt file must be, whatever went in (see MltReference::fault).
inline void checkMlt(const QByteArray &mlt)
{
    const QString fault = MltReference::fault(mlt);
    FUZZ_CHECK(fault.isEmpty(), qPrintable(fault));
}

#endif
