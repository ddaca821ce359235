#include "exportcommand.h"
#include "signalnotifier.h"
#include "translations.h"

#include <QCoreApplication>
#include <QLocale>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A standard descriptor that was closed is held by /dev/null opened for reading, before
// anything else is opened: otherwise the next descriptor opened (the event loop's, a design
// file) would take its number, and what is written to standard output or error would go
// into it. Writes to it fail as writes to a closed descriptor do.
void holdClosedStandardDescriptors()
{
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) == -1 && errno == EBADF)
            ::open("/dev/null", O_RDONLY); // takes the lowest free number: this one
    }
}

} // namespace

int main(int argc, char *argv[])
{
    holdClosedStandardDescriptors();
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(VELK_VERSION));
    Translations::install(QLocale::system());
    // Numbers are grouped as the user's language groups them for a person at a terminal; a
    // script reading the messages gets them ungrouped.
    if (::isatty(STDERR_FILENO) == 0)
        QLocale::setDefault(QLocale::c());
    ExportCommand command;
    SignalNotifier interruption({SIGINT, SIGTERM});
    QObject::connect(&interruption, &SignalNotifier::received, &command, &ExportCommand::interrupt);
    return command.run(application.arguments());
}
