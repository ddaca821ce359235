#include "windowplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QWidget>

namespace {

const QString geometryKey = QStringLiteral("window/geometry");
const QString splitterKey = QStringLiteral("window/splitter");

QSettings settings()
{
    return QSettings(QStringLiteral("velk"), QStringLiteral("velk-extractor"));
}

bool onAnyScreen(const QRect &frame)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(), [&frame](const QScreen *screen) {
        return screen->availableGeometry().intersects(frame);
    });
}

} // namespace

void WindowPlacement::restore(QWidget *window, QSplitter *splitter)
{
    const QSettings stored = settings();
    if (!window->restoreGeometry(stored.value(geometryKey).toByteArray()))
        return;
    splitter->restoreState(stored.value(splitterKey).toByteArray());
    if (!onAnyScreen(window->frameGeometry()) && QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(QGuiApplication::primaryScreen()->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

void WindowPlacement::save(const QWidget *window, const QSplitter *splitter)
{
    QSettings stored = settings();
    stored.setValue(geometryKey, window->saveGeometry());
    stored.setValue(splitterKey, splitter->saveState());
}
