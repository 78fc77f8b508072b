#pragma once
// Property animations in the style screens expect: a duration, an optional delay, an easing curve
// and a completion. A global switch makes every animation land on its end value at once (tests).
// GUI thread only.

#include <QByteArray>
#include <QEasingCurve>
#include <QVariant>

#include <functional>

class QAbstractAnimation;
class QObject;

namespace velora::ui {

struct AnimationOptions {
    int durationMs = 500;  // the panels' 0.5 s
    int delayMs = 0;
    QEasingCurve curve = QEasingCurve::InOutQuad;
};

// When true, every animation of this layer (and every animated present/dismiss) sets its end
// value immediately and runs its completion before returning.
void setAnimationsInstant(bool instant);
bool animationsInstant();

// Animates `target`'s Qt property to `endValue`, starting from wherever it is when the delay ends.
// A running animation of the same property on the same target is replaced; the replaced one's
// completion still runs (at the moment it is replaced). Every completion runs exactly once, unless
// the target is destroyed first. Returns the running animation (owned by the target), or nullptr
// when the value was set at once (instant mode or zero duration and delay).
QAbstractAnimation* animateProperty(QObject* target, const QByteArray& property,
                                    const QVariant& endValue, const AnimationOptions& options = {},
                                    std::function<void()> completion = {});

}  // namespace velora::ui
