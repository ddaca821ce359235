/*
 * Builds a queue of small closures and plays them one at a time from a QTimer. The public step
 * methods send nothing themselves: they append to steps, and start() sets tick() going, which
 * plays the step at next and moves on once it returns true. The steps share pointer, the last
 * position sent, from which glides and aimed steps work. They also record the button and keys
 * held, so that fail() can let go of them.
 */
#include "pointerscript.h"

#include <memory>

PointerScript::PointerScript(XTestInput &input, QObject *parent)
    : QObject(parent)
    , input(input)
{
    timer.setInterval(TickMilliseconds);
    connect(&timer, &QTimer::timeout, this, &PointerScript::tick);
}

void PointerScript::moveTo(Where where)
{
    steps.append({[this, where] {
                      // Recorded for the next glide, which starts here. Before the first move it
                      // is (0, 0), so a script should move before it glides.
                      pointer = where();
                      input.moveTo(pointer);
                      return true;
                  },
                  {}});
}

void PointerScript::glideTo(Where where, int count)
{
    // The path is fixed when the glide begins, from where the pointer is then.
    auto path = std::make_shared<QList<QPoint>>();
    // A glide takes count + 1 ticks: this step sends no motion, it only fills the path that the
    // steps after it share.
    steps.append({[this, where, count, path] {
                      const QPoint from = pointer;
                      const QPoint to = where();
                      // Multiplying before dividing keeps the points even and ends exactly on to:
                      // from x 100 to 220 with count 12 gives 110, 120 and so on up to 220.
                      for (int i = 1; i <= count; ++i)
                          path->append(from + (to - from) * i / count);
                      return true;
                  },
                  {}});
    for (int i = 0; i < count; ++i) {
        steps.append({[this, path, i] {
                          pointer = path->at(i);
                          input.moveTo(pointer);
                          return true;
                      },
                      {}});
    }
}

void PointerScript::pressButton()
{
    steps.append({[this] {
                      input.pressButton();
                      buttonDown = true;
                      return true;
                  },
                  {}});
}

void PointerScript::releaseButton()
{
    steps.append({[this] {
                      input.releaseButton();
                      buttonDown = false;
                      return true;
                  },
                  {}});
}

void PointerScript::click()
{
    // Two steps, so press and release go out on separate ticks.
    pressButton();
    releaseButton();
}

void PointerScript::tap(const char *symbol)
{
    // Only the pointer is captured, so the string must live until the step is played; a literal
    // does.
    steps.append({[this, symbol] {
                      input.tap(symbol);
                      return true;
                  },
                  {}});
}

void PointerScript::pressKey(XTestInput::Key key)
{
    steps.append({[this, key] {
                      input.pressKey(key);
                      keysDown.append(key);
                      return true;
                  },
                  {}});
}

void PointerScript::releaseKey(XTestInput::Key key)
{
    steps.append({[this, key] {
                      input.releaseKey(key);
                      keysDown.removeAll(key);
                      return true;
                  },
                  {}});
}

void PointerScript::waitUntil(Condition condition, const QString &what)
{
    // The condition is itself the step: asked once per tick until it first holds, then not again.
    steps.append({condition, what});
}

void PointerScript::releaseWhen(Where where, Condition condition, const QString &what)
{
    steps.append(aim(where, condition, true, what));
}

void PointerScript::moveUntil(Where where, Condition condition, const QString &what)
{
    steps.append(aim(where, condition, false, what));
}

PointerScript::Step PointerScript::aim(Where where, Condition condition, bool release,
                                       const QString &what)
{
    auto nudge = std::make_shared<int>(0);
    return {[this, where, condition, release, nudge] {
                const QPoint spot = where();
                // The condition counts only while the last position sent is still the spot; if the
                // row has moved, the pointer follows it first.
                if (spot == pointer && condition()) {
                    if (release) {
                        input.releaseButton();
                        buttonDown = false;
                    }
                    return true;
                }
                // Alternate between the spot and the pixel beside it: the server sends no
                // motion event for a move onto the pointer's own position.
                *nudge ^= 1;
                // From rest the first nudge lands one pixel to the right and the second on the
                // spot, so the condition is tried every other tick.
                pointer = spot + QPoint(*nudge, 0);
                input.moveTo(pointer);
                return false;
            },
            what};
}

void PointerScript::start()
{
    next = 0;
    finished = steps.isEmpty();
    failed.clear();
    stepClock.start();
    if (!finished)
        timer.start();
}

bool PointerScript::isFinished() const
{
    return finished;
}

QString PointerScript::failure() const
{
    return failed;
}

void PointerScript::tick()
{
    if (finished)
        return;
    const Step &step = steps.at(next);
    if (!step.play()) {
        // Checked only after the step was played, so a condition that holds late still passes.
        if (stepClock.elapsed() > WaitMilliseconds)
            fail(QStringLiteral("gave up after %1 ms waiting until %2")
                     .arg(WaitMilliseconds)
                     .arg(step.what));
        return;
    }
    // Each step gets the full wait for itself, not a share of one for the script.
    stepClock.start();
    if (++next == steps.size()) {
        finished = true;
        timer.stop();
    }
}

// Lets go of whatever the script holds, so that a drag it began ends now rather than waiting
// for a hand that will not come.
void PointerScript::fail(const QString &why)
{
    // why goes in last, so a percent sign in it is not taken for a placeholder.
    failed = QStringLiteral("step %1 of %2: %3").arg(next + 1).arg(steps.size()).arg(why);
    if (buttonDown)
        input.releaseButton();
    for (XTestInput::Key key : std::as_const(keysDown))
        input.releaseKey(key);
    buttonDown = false;
    keysDown.clear();
    finished = true;
    timer.stop();
}
