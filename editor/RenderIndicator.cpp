/*
 * Draws a render's progress as a thin bar over a button and writes it into the button's tooltip.
 * The render's signals drive both, and an event filter on the button keeps the bar in place when
 * it is resized.
 */
#include "editor/RenderIndicator.h"

#include "editor/BackgroundRender.h"

#include <QEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace velora::editor {
namespace {

constexpr int barHeightPx = 3;
constexpr int barInsetPx = 16;  // inside the button's rounded ends
constexpr int barBottomPx = 6;
// In the button's dark text colour on its accent background: a faint track, the part done solid.
constexpr QColor trackColour{16, 24, 40, 60};
constexpr QColor doneColour{16, 24, 40};

}  // namespace

RenderIndicator::RenderIndicator(QPushButton* button, BackgroundRender& render)
    : QWidget(button), button_(button), idleToolTip_(button->toolTip()) {
    setObjectName(QStringLiteral("renderIndicator"));
    setAttribute(Qt::WA_TransparentForMouseEvents);  // the button takes its clicks as ever
    button->installEventFilter(this);
    connect(&render, &BackgroundRender::busyChanged, this, &RenderIndicator::setBusy);
    connect(&render, &BackgroundRender::progressChanged, this, &RenderIndicator::follow);
    place();
    // The signal reports only changes, so a render already running is picked up here.
    setBusy(render.isBusy());
}

void RenderIndicator::setBusy(bool busy) {
    // Visibility is set first because `follow` checks it: a starting render shows 0 % at once,
    // while an ended one only empties the bar.
    setVisible(busy);
    follow(0.0f);
    if (!busy && button_) {
        button_->setToolTip(idleToolTip_);
    }
}

void RenderIndicator::follow(float progress) {
    progress_ = std::clamp(progress, 0.0f, 1.0f);
    // Asks whether the bar itself is hidden, whatever the state of the window. Progress arriving
    // after the end thus leaves the idle tooltip alone.
    if (button_ && isVisibleTo(button_)) {
        button_->setToolTip(tr("Rendering… %1 %").arg(std::lround(progress_ * 100.0f)));
    }
    update();
}

void RenderIndicator::place() {
    if (button_) {
        // A button of 120 by 40 gets a bar 88 wide at x 16, y 31; below 32 wide the width stays 0.
        setGeometry(barInsetPx, button_->height() - barBottomPx - barHeightPx,
                    std::max(0, button_->width() - 2 * barInsetPx), barHeightPx);
    }
}

bool RenderIndicator::eventFilter(QObject* watched, QEvent* event) {
    if (watched == button_ && event->type() == QEvent::Resize) {
        place();
    }
    return QWidget::eventFilter(watched, event);
}

void RenderIndicator::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = rect();
    const qreal radius = track.height() / 2.0;
    painter.setBrush(trackColour);
    painter.drawRoundedRect(track, radius, radius);
    QRectF done = track;
    done.setWidth(track.width() * static_cast<qreal>(progress_));
    painter.setBrush(doneColour);
    painter.drawRoundedRect(done, radius, radius);
}

}  // namespace velora::editor
