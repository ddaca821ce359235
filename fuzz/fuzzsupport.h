#ifndef FUZZSUPPORT_H
#define FUZZSUPPORT_H

#include "mltreference.h"

#include <QApplication>
#include <QByteArray>
#include <QtEndian>

#include <cstdio>
#include <cstdlib>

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

// What every .mlt file must be, whatever went in (see MltReference::fault).
inline void checkMlt(const QByteArray &mlt)
{
    const QString fault = MltReference::fault(mlt);
    FUZZ_CHECK(fault.isEmpty(), qPrintable(fault));
}

#endif
