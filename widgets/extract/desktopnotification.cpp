/*
 * Builds a single Notify call and puts it on the session bus, keeping nothing between calls.
 */
#include "desktopnotification.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

void DesktopNotification::send(const QString &summary, const QString &body)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // The arguments must match Notify's D-Bus signature by type: 0U goes out as uint32 and -1 as
    // int32, so a plain 0 would not fit.
    QDBusMessage notify =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                       QStringLiteral("/org/freedesktop/Notifications"),
                                       QStringLiteral("org.freedesktop.Notifications"),
                                       QStringLiteral("Notify"));
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (-1: the
    // service's own).
    notify << QStringLiteral("VELK Extractor") << 0U << QString() << summary << body
           << QStringList() << QVariantMap() << -1;
    bus.send(notify);
}
