#include "catalogueheap.h"
#include "mainwindow.h"
#include "signalnotifier.h"
#include "storeargument.h"
#include "translations.h"

#include <QApplication>
#include <QLocale>

#include <csignal>
#include <cstdio>

int main(int argc, char *argv[])
{
    CatalogueHeap::mergeBlocksAsFreed();
    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("org.velk.Extractor"));
    Translations::install(QLocale::system());
    const StoreArgument store(application.arguments());
    if (!store.problem().isEmpty())
        std::fprintf(stderr, "velk-extractor: %s\n", qPrintable(store.problem()));

    // A termination ends the event loop as closing the window does, so that the window's
    // destructor runs and removes the files made for drags into other programs.
    SignalNotifier termination({SIGTERM, SIGINT});
    QObject::connect(&termination, &SignalNotifier::received, &application, &QApplication::quit);
    MainWindow window(store.folder());
    QObject::connect(&application, &QApplication::lastWindowClosed, &application,
                     &QApplication::quit);
    window.show();
    if (store.shouldAskForStore())
        window.askForStore();
    return application.exec();
}
