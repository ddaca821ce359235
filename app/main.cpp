#include "mainwindow.h"
#include "signalnotifier.h"

#include <QApplication>

#include <csignal>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // A termination ends the event loop as closing the window does, so that the window's
    // destructor runs and removes the files made for drags into other programs.
    SignalNotifier termination({SIGTERM, SIGINT});
    QObject::connect(&termination, &SignalNotifier::received, &application,
                     &QApplication::quit);
    MainWindow window;
    QObject::connect(&application, &QApplication::lastWindowClosed, &application,
                     &QApplication::quit);
    window.show();
    return application.exec();
}
