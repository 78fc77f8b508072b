#include "ui/Animation.h"

#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>

#include <atomic>

namespace velora::ui {
namespace {

std::atomic<bool> instantAnimations{false};

QString runningAnimationName(const QByteArray& property) {
    return QStringLiteral("velora-animation-") + QString::fromLatin1(property);
}

// One property change in flight: an optional pause, then the property animation. Holds the
// caller's completion so that both the normal end and a replacement run it once.
class PropertyTransition : public QSequentialAnimationGroup {
  public:
    PropertyTransition(QObject* target, std::function<void()> completion)
        : QSequentialAnimationGroup(target), completion_(std::move(completion)) {
        connect(this, &QAbstractAnimation::finished, this, [this] { end(); });
    }

    // Stops where it is and ends as if finished.
    void interrupt() {
        stop();
        end();
    }

  private:
    void end() {
        setObjectName({});  // no longer the running animation of its property
        deleteLater();
        if (auto completion = std::exchange(completion_, nullptr)) {
            completion();
        }
    }

    std::function<void()> completion_;
};

}  // namespace

void setAnimationsInstant(bool instant) {
    instantAnimations = instant;
}

bool animationsInstant() {
    return instantAnimations;
}

QAbstractAnimation* animateProperty(QObject* target, const QByteArray& property,
                                    const QVariant& endValue, const AnimationOptions& options,
                                    std::function<void()> completion) {
    const QString name = runningAnimationName(property);
    if (auto* running = target->findChild<PropertyTransition*>(name, Qt::FindDirectChildrenOnly)) {
        running->interrupt();
    }
    if (animationsInstant() || (options.durationMs <= 0 && options.delayMs <= 0)) {
        target->setProperty(property.constData(), endValue);
        if (completion) {
            completion();
        }
        return nullptr;
    }
    auto* transition = new PropertyTransition(target, std::move(completion));
    transition->setObjectName(name);
    if (options.delayMs > 0) {
        transition->addPause(options.delayMs);
    }
    auto* animation = new QPropertyAnimation(target, property);
    animation->setDuration(std::max(0, options.durationMs));
    animation->setEasingCurve(options.curve);
    animation->setEndValue(endValue);
    transition->addAnimation(animation);
    transition->start();
    return transition;
}

}  // namespace velora::ui
