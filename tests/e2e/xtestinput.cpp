/*
 * Turns each call into XTest requests on an Xlib connection of its own and flushes them, so that
 * they do not wait in Xlib's buffer. The constructor opens the connection and notes in missing
 * what failed; problem() has to be empty before anything is sent, as the sending methods use
 * display unchecked. A pressed button or modifier stays down between calls, which lets a drag be
 * played as press, moves and release.
 */
#include "xtestinput.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

XTestInput::XTestInput()
{
    display = XOpenDisplay(nullptr);
    if (!display) {
        missing = QStringLiteral("cannot connect to the X server named by DISPLAY");
        return;
    }
    int eventBase, errorBase, major, minor;
    // The connection stays open when the extension is lacking; the destructor still closes it.
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor))
        missing = QStringLiteral("the X server lacks the XTest extension");
}

XTestInput::~XTestInput()
{
    if (display)
        XCloseDisplay(display);
}

QString XTestInput::problem() const
{
    return missing;
}

void XTestInput::moveTo(QPoint screenPosition)
{
    // Screen -1 is the screen the pointer is on: the server has one.
    XTestFakeMotionEvent(display, -1, screenPosition.x(), screenPosition.y(), CurrentTime);
    XFlush(display);
}

void XTestInput::pressButton()
{
    // The last argument is a delay in milliseconds: CurrentTime is 0, so the event is not held
    // back.
    XTestFakeButtonEvent(display, Button1, True, CurrentTime);
    XFlush(display);
}

void XTestInput::releaseButton()
{
    XTestFakeButtonEvent(display, Button1, False, CurrentTime);
    XFlush(display);
}

void XTestInput::pressKey(Key key)
{
    sendKey(key, true);
}

void XTestInput::releaseKey(Key key)
{
    sendKey(key, false);
}

void XTestInput::sendKey(Key key, bool down)
{
    const KeySym symbol = key == Key::Control ? XK_Control_L : XK_Shift_L;
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, symbol), down ? True : False, CurrentTime);
    XFlush(display);
}

void XTestInput::tap(const char *symbol, bool control)
{
    const KeySym keySymbol = XStringToKeysym(symbol);
    const KeyCode key = XKeysymToKeycode(display, keySymbol);
    // Group 0, level 0 is what the key gives without Shift: for "E" that is "e", which differs, so
    // Shift is held; for "e" it matches and Shift is left alone.
    const bool shift = XkbKeycodeToKeysym(display, key, 0, 0) != keySymbol;
    const KeyCode controlKey = XKeysymToKeycode(display, XK_Control_L);
    const KeyCode shiftKey = XKeysymToKeycode(display, XK_Shift_L);
    if (control)
        XTestFakeKeyEvent(display, controlKey, True, CurrentTime);
    if (shift)
        XTestFakeKeyEvent(display, shiftKey, True, CurrentTime);
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    if (shift)
        XTestFakeKeyEvent(display, shiftKey, False, CurrentTime);
    if (control)
        XTestFakeKeyEvent(display, controlKey, False, CurrentTime);
    XFlush(display);
}

void XTestInput::type(const QString &text)
{
    for (const QChar character : text)
        tap(QString(character).toLatin1().constData());
}

void XTestInput::clickRightButton()
{
    XTestFakeButtonEvent(display, Button3, True, CurrentTime);
    XTestFakeButtonEvent(display, Button3, False, CurrentTime);
    XFlush(display);
}
