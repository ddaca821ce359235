// warningbench: how long the warning after a failed export takes to build and show, for five
// failed designs with very long names (32,767 characters, the rename editor's limit, and a
// million), and how tall the box gets against the screen.
//
//   warningbench [--runs N]     under any platform; bench/run-warning runs it offscreen
//
// Each figure is the median of its runs, from the call to ExportWarning::show until the box
// has been shown and laid out.

#include "exportoutcome.h"
#include "exportwarning.h"
#include "timing.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    int runs = 7;
    const QStringList arguments = application.arguments();
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--runs"));
        at >= 0 && at + 1 < arguments.size())
        runs = std::max(1, arguments[at + 1].toInt());

    QWidget window;
    window.resize(430, 415);
    window.show();
    const int screenHeight = window.screen()->availableGeometry().height();
    std::printf("| Names of | Box built and shown (median of %d) | Box height | Screen height |\n"
                "|---|---|---|---|\n",
                runs);
    for (const qsizetype length : {qsizetype(32767), qsizetype(1000000)}) {
        ExportOutcome outcome;
        for (int i = 0; i < 5; ++i)
            outcome.failures.append(
                {QString(length, QChar(u'a' + i)), QStringLiteral("No space left on device")});
        QList<double> times;
        int height = 0;
        for (int run = 0; run < runs; ++run) {
            times.append(seconds([&] {
                ExportWarning::show(&window, outcome);
                QCoreApplication::processEvents();
            }));
            QMessageBox *box = window.findChild<QMessageBox *>();
            height = box ? box->frameGeometry().height() : -1;
            delete box;
        }
        std::printf("| %lld characters | %.1f ms | %d px | %d px |\n", qlonglong(length),
                    median(times) * 1000, height, screenHeight);
    }
    return 0;
}
