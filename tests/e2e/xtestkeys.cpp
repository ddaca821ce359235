/*
 * Plays whole key strokes and right clicks through XTest: each call sends the presses with their
 * releases and flushes them together, so it leaves nothing held down for the next one. A symbol's
 * name is turned into a key code and, where needed, Shift, and text is typed as a run of such
 * strokes. The connection must have opened without a problem first.
 */
#include "xtestkeys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

XTestKeys::XTestKeys()
{
    display = XOpenDisplay(nullptr);
    if (!display) {
        missing = QStringLiteral("cannot connect to the X server named by DISPLAY");
        return;
    }
    int eventBase, errorBase, major, minor;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor))
        missing = QStringLiteral("the X server lacks the XTest extension");
}

XTestKeys::~XTestKeys()
{
    if (display)
        XCloseDisplay(display);
}

QString XTestKeys::problem() const
{
    return missing;
}

void XTestKeys::tap(const char *symbol, bool control)
{
    const KeySym keySymbol = XStringToKeysym(symbol);
    const KeyCode key = XKeysymToKeycode(display, keySymbol);
    const bool shift = XkbKeycodeToKeysym(display, key, 0, 0) != keySymbol;
    const KeyCode controlKey = XKeysymToKeycode(display, XK_Control_L);
    const KeyCode shiftKey = XKeysymToKeycode(display, XK_Shift_L);
    if (control)
        XTestFakeKeyEvent(display, controlKey, True, CurrentTime);
    if (shift)
        XTestFakeKeyEvent(display, shiftKey, True, CurrentTime);
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    // Modifiers go up after the key, so that its press arrives while they are in effect.
    if (shift)
        XTestFakeKeyEvent(display, shiftKey, False, CurrentTime);
    if (control)
        XTestFakeKeyEvent(display, controlKey, False, CurrentTime);
    XFlush(display);
}

void XTestKeys::type(const QString &text)
{
    // A letter or digit is its own X symbol name, so it can be passed on as it is; a space could
    // not, as X names it "space".
    for (const QChar character : text)
        tap(QString(character).toLatin1().constData());
}

void XTestKeys::clickRightButton()
{
    XTestFakeButtonEvent(display, Button3, True, CurrentTime);
    XTestFakeButtonEvent(display, Button3, False, CurrentTime);
    XFlush(display);
}
