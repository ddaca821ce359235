#ifndef POINTERSCRIPT_H
#define POINTERSCRIPT_H

#include "xtestinput.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QTimer>

#include <functional>

// What a hand does with the mouse and the keyboard, written down step by step and then played
// through the X server, one step per tick of a timer.
//
// Why a timer: the toolkit runs a drag in an event loop of its own, entered from the mouse
// motion that starts it and left on the release. Timers keep firing in that loop, so the script
// goes on once the drag has begun, and the toolkit handles each motion before the next step is
// sent, as it does for a person's hand. A thread or an xdotool script would send the steps
// blind; here a step can wait until the views have seen what it needs (the drag has begun, the
// folder tree was told of the pointer over the right row) before the next one is sent.
class PointerScript : public QObject
{
    Q_OBJECT

public:
    using Where = std::function<QPoint()>;
    using Condition = std::function<bool()>;

    explicit PointerScript(XTestInput &input, QObject *parent = nullptr);

    // The steps, in the order they are played. A Where is asked when its step is played, so
    // that it can read the views' layout at that moment.
    void moveTo(Where where);
    // Moves there in steps of a few pixels from where the previous move ended.
    void glideTo(Where where, int steps);
    void pressButton();
    void releaseButton();
    void click();
    void pressKey(XTestInput::Key key);
    void releaseKey(XTestInput::Key key);
    // Taps the key of symbol (XTestInput::tap).
    void tap(const char *symbol);
    // Holds the script until condition holds; fails it with what when that takes too long.
    void waitUntil(Condition condition, const QString &what);
    // Keeps the pointer on where (nudging it by a pixel, so that every tick is a real motion)
    // until condition holds, then releases the button at once, in the same tick, while the
    // pointer is still over the spot the condition was met at.
    void releaseWhen(Where where, Condition condition, const QString &what);
    // Keeps the pointer on where, as releaseWhen does, until condition holds; then leaves it
    // there, still. A glide's path is fixed when it begins: this aims at a row that moved
    // meanwhile.
    void moveUntil(Where where, Condition condition, const QString &what);

    void start();
    bool isFinished() const;
    // Empty when every step was played.
    QString failure() const;

private:
    struct Step
    {
        // Returns true when the step is done; false to be played again on the next tick.
        std::function<bool()> play;
        QString what; // for a step that may wait: what it waits for
    };

    void tick();
    void fail(const QString &why);
    // A step that keeps the pointer on where until condition holds, then releases the button
    // when release says so.
    Step aim(Where where, Condition condition, bool release, const QString &what);

    static constexpr int TickMilliseconds = 15;
    // Long enough for a machine busy with the rest of the suite: a step that waits is done the
    // moment its condition holds, so only a script that has really failed waits this long.
    static constexpr int WaitMilliseconds = 20000;

    XTestInput &input;
    QList<Step> steps;
    qsizetype next = 0;
    QTimer timer;
    QElapsedTimer stepClock;
    QPoint pointer;
    bool buttonDown = false;
    QList<XTestInput::Key> keysDown;
    bool finished = false;
    QString failed;
};

#endif
