#ifndef XTESTINPUT_H
#define XTESTINPUT_H

#include <QPoint>
#include <QString>

struct _XDisplay; // Xlib's Display

// The X server's own pointer and keyboard, driven through the XTest extension on a connection
// of its own to the server the application shows on (DISPLAY). The server turns each call
// into the same events a real mouse or keyboard would give, for every client alike.
//
// Xlib's headers stay in the implementation: their macros clash with the toolkit's names.
class XTestInput
{
public:
    enum class Key { Control, Shift };

    XTestInput();
    ~XTestInput();
    XTestInput(const XTestInput &) = delete;
    XTestInput &operator=(const XTestInput &) = delete;

    // Empty when the server can be driven; what is missing otherwise.
    QString problem() const;

    // Each call is sent to the server at once.
    void moveTo(QPoint screenPosition);
    void pressButton();
    void releaseButton();
    void pressKey(Key key);
    void releaseKey(Key key);
    // Presses and releases the key of symbol, named as X names it ("Home", "Return", "e",
    // "Tab", "Menu"), with Control held when control is set; a symbol that is the shifted one
    // of its key is typed with Shift held.
    void tap(const char *symbol, bool control = false);
    // Presses and releases the pointer's right button where the pointer is.
    void clickRightButton();
    // Taps the key of each letter and digit of text, one by one.
    void type(const QString &text);

private:
    void sendKey(Key key, bool down);

    _XDisplay *display = nullptr;
    QString missing;
};

#endif
