/*
 * Keeps the window's geometry and splitter state in QSettings, under the same two keys for saving
 * and restoring.
 */
#include "windowplacement.h"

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

} // namespace

void WindowPlacement::restore(QWidget *window, QSplitter *splitter)
{
    const QSettings stored = settings();
    // With nothing stored the value is an empty byte array, which restoreGeometry turns down; the
    // splitter then keeps its layout too.
    if (!window->restoreGeometry(stored.value(geometryKey).toByteArray()))
        return;
    splitter->restoreState(stored.value(splitterKey).toByteArray());
}

void WindowPlacement::save(const QWidget *window, const QSplitter *splitter)
{
    QSettings stored = settings();
    stored.setValue(geometryKey, window->saveGeometry());
    stored.setValue(splitterKey, splitter->saveState());
}
