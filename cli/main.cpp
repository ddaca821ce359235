#include "exportcommand.h"
#include "signalnotifier.h"

#include <QCoreApplication>

#include <csignal>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(VELK_VERSION));
    ExportCommand command;
    SignalNotifier interruption({SIGINT, SIGTERM});
    QObject::connect(&interruption, &SignalNotifier::received, &command,
                     &ExportCommand::interrupt);
    return command.run(application.arguments());
}
