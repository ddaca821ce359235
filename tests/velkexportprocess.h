#ifndef VELKEXPORTPROCESS_H
#define VELKEXPORTPROCESS_H

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <cstdlib>

// velk-export run as users run it: a process without a display, its exit status, its standard
// output and error. VELK_EXPORT is the program's path.
struct VelkExportRun
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// velk-export with arguments, without a display (no DISPLAY, no QT_QPA_PLATFORM), input on its
// standard input; with a redirection, a shell applies it to the standard descriptors first.
inline VelkExportRun velkExport(const QStringList &arguments, const QString &redirection = {},
                                const QByteArray &input = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(environment);
    if (redirection.isEmpty()) {
        process.start(QStringLiteral(VELK_EXPORT), arguments);
    } else {
        process.start(QStringLiteral("/bin/sh"),
                      QStringList{"-c", redirection + QStringLiteral("; exec \"$0\" \"$@\""),
                                  QStringLiteral(VELK_EXPORT)}
                          + arguments);
    }
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        qFatal("velk-export did not finish");
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

#endif
