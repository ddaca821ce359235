#ifndef DESKTOPNOTIFICATION_H
#define DESKTOPNOTIFICATION_H

#include <QString>

// A notification through the desktop's notification service (org.freedesktop.Notifications
// on the session bus), for a user who is in another window. It is sent without waiting for
// an answer: where no session bus or no service runs, nothing is shown and nothing fails.
class DesktopNotification
{
public:
    static void send(const QString &summary, const QString &body);
};

#endif
