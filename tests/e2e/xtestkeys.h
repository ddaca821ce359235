#ifndef XTESTKEYS_H
#define XTESTKEYS_H

#include <QString>

struct _XDisplay; // Xlib's Display

// Any key of the X server's keyboard, and the right button of its pointer, pressed through the XTest extension on a connection of
// its own to the server the application shows on (DISPLAY), as a person's keyboard would: the
// server sends the key to the window that has the input focus. Keys are named as X names
// their symbols ("Home", "Return", "e", "Tab", "Menu"); a symbol that is the shifted one of
// its key is typed with Shift held.
//
// Xlib's headers stay in the implementation: their macros clash with the toolkit's names.
class XTestKeys
{
public:
    XTestKeys();
    ~XTestKeys();
    XTestKeys(const XTestKeys &) = delete;
    XTestKeys &operator=(const XTestKeys &) = delete;

    // Empty when the server can be driven; what is missing otherwise.
    QString problem() const;

    // Presses and releases the key of symbol, with Control held when control is set.
    void tap(const char *symbol, bool control = false);
    // Presses and releases the pointer's right button where the pointer is.
    void clickRightButton();
    // Taps the key of each letter and digit of text, one by one.
    void type(const QString &text);

private:
    _XDisplay *display = nullptr;
    QString missing;
};

#endif
