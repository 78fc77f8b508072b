#include "ui/BottomConstraint.h"

#include <QEvent>

#include <algorithm>
#include <cmath>

namespace velora::ui {

BottomConstraint::BottomConstraint(QWidget* panel, qreal constant, Direction direction, Width width)
    : QObject(panel),
      panel_(panel),
      constant_(constant),
      presentedConstant_(constant),
      direction_(direction),
      width_(width) {
    panel->installEventFilter(this);
    watchHost();
    layoutPanel();
}

void BottomConstraint::setQuietOutOfSight(bool quiet) {
    quietOutOfSight_ = quiet;
    if (!quiet && disabledOutOfSight_ && panel_) {
        disabledOutOfSight_ = false;
        panel_->setEnabled(true);
    }
    layoutPanel();
}

void BottomConstraint::setConstant(qreal constant) {
    animateConstant(constant, AnimationOptions{.durationMs = 0, .delayMs = 0, .curve = {}});
}

void BottomConstraint::animateConstant(qreal constant, const AnimationOptions& options,
                                       std::function<void()> completion) {
    constant_ = constant;
    emit constantChanged(constant);
    animateProperty(this, "presentedConstant", constant, options, std::move(completion));
}

void BottomConstraint::setPresentedConstant(qreal constant) {
    presentedConstant_ = constant;
    layoutPanel();
}

bool BottomConstraint::eventFilter(QObject* watched, QEvent* event) {
    if (watched == panel_ && event->type() == QEvent::ParentChange) {
        watchHost();
        layoutPanel();
    } else if (event->type() == QEvent::Resize) {
        layoutPanel();  // the host changed size, or the panel's height did
    }
    return QObject::eventFilter(watched, event);
}

void BottomConstraint::watchHost() {
    if (QWidget* previous = host_.data()) {
        previous->removeEventFilter(this);
    }
    QWidget* panel = panel_.data();
    QWidget* host = panel != nullptr ? panel->parentWidget() : nullptr;
    host_ = host;
    if (host != nullptr) {
        host->installEventFilter(this);
    }
}

void BottomConstraint::layoutPanel() {
    QWidget* panel = panel_.data();
    QWidget* host = host_.data();
    if (panel == nullptr || host == nullptr) {
        return;
    }
    const qreal downward =
        direction_ == Direction::PositiveMovesDown ? presentedConstant_ : -presentedConstant_;
    const int y = host->height() - panel->height() + static_cast<int>(std::lround(downward));
    if (width_ == Width::FillHost) {
        // As wide as the host up to the panel's own maximum, centred (a phone-sized panel in a
        // wide window).
        const int width = std::min(host->width(), panel->maximumWidth());
        panel->setGeometry((host->width() - width) / 2, y, width, panel->height());
    } else {
        panel->move(panel->x(), y);
    }
    if (!quietOutOfSight_) {
        return;
    }
    // Wholly out of its host, the panel is disabled, so that Tab and the keys cannot reach its
    // controls; it takes input again as soon as it moves back in. Disabled, not hidden: its
    // layout stays as it is on show.
    const bool outOfSight = !host->rect().intersects(panel->geometry());
    if (outOfSight != disabledOutOfSight_) {
        disabledOutOfSight_ = outOfSight;
        panel->setEnabled(!outOfSight);
    }
}

}  // namespace velora::ui
