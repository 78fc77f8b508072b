#include "controls/RangeSlider.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// Positions divide by the range, so it must be a usable divisor: not zero, not subnormal, not
// infinite or NaN (which also rules out non-finite ends). A backwards range is allowed.
bool isUsableRange(double minimumValue, double maximumValue) {
    return std::isnormal(maximumValue - minimumValue);
}

}  // namespace

RangeSlider::RangeSlider(QWidget* parent) : QWidget(parent) {
    // Clear background: only the track and the thumbs cover what lies underneath.
    setAutoFillBackground(false);
    trackLayer_.setRangeSlider(this);
    lowerThumbLayer_.setRangeSlider(this);
    upperThumbLayer_.setRangeSlider(this);
    updateLayerFrames();
}

RangeSlider::RangeSlider(const QRect& frame, QWidget* parent) : RangeSlider(parent) {
    setGeometry(frame);
    // A hidden widget gets its resize event only when shown; lay out for the frame now.
    updateLayerFrames();
}

void RangeSlider::setMinimumValue(double value) {
    if (!isUsableRange(value, maximumValue_)) {
        qWarning("RangeSlider: minimumValue %g refused, maximumValue is %g", value, maximumValue_);
        return;
    }
    minimumValue_ = value;
    updateLayerFrames();
}

void RangeSlider::setMaximumValue(double value) {
    if (!isUsableRange(minimumValue_, value)) {
        qWarning("RangeSlider: maximumValue %g refused, minimumValue is %g", value, minimumValue_);
        return;
    }
    maximumValue_ = value;
    updateLayerFrames();
}

void RangeSlider::setLowerValue(double value) {
    if (!std::isfinite(value)) {
        qWarning("RangeSlider: lowerValue %g refused", value);
        return;
    }
    lowerValue_ = value;
    updateLayerFrames();
}

void RangeSlider::setUpperValue(double value) {
    if (!std::isfinite(value)) {
        qWarning("RangeSlider: upperValue %g refused", value);
        return;
    }
    upperValue_ = value;
    updateLayerFrames();
}

void RangeSlider::setTrackTintColor(const QColor& color) {
    trackTintColor_ = color;
    trackLayer_.setNeedsDisplay();
}

void RangeSlider::setTrackHighlightTintColor(const QColor& color) {
    trackHighlightTintColor_ = color;
    trackLayer_.setNeedsDisplay();
}

void RangeSlider::setThumbTintColor(const QColor& color) {
    thumbTintColor_ = color;
    redrawThumbs();
}

void RangeSlider::setThumbBorderColor(const QColor& color) {
    thumbBorderColor_ = color;
    lowerThumbLayer_.setStrokeColor(color);
    upperThumbLayer_.setStrokeColor(color);
    redrawThumbs();
}

void RangeSlider::setThumbBorderWidth(qreal width) {
    if (!std::isfinite(width) || width < 0) {
        qWarning("RangeSlider: thumbBorderWidth %g refused", width);
        return;
    }
    thumbBorderWidth_ = width;
    lowerThumbLayer_.setLineWidth(width);
    upperThumbLayer_.setLineWidth(width);
    redrawThumbs();
}

void RangeSlider::setCurvaceousness(qreal curvaceousness) {
    if (std::isnan(curvaceousness)) {
        qWarning("RangeSlider: curvaceousness NaN refused");
        return;
    }
    curvaceousness_ = std::clamp(curvaceousness, 0.0, 1.0);
    trackLayer_.setNeedsDisplay();
    redrawThumbs();
}

qreal RangeSlider::positionForValue(double value) const {
    // The fraction first: multiplying by the width first could overflow for vast ranges.
    const double fractionOfRange = (value - minimumValue_) / (maximumValue_ - minimumValue_);
    return thumbWidth_ / 2 + (width() - thumbWidth_) * fractionOfRange;
}

double RangeSlider::minimumThumbGap() const {
    if (width() <= 0) {
        return 0;
    }
    return thumbGapInThumbWidths * thumbWidth_ * (maximumValue_ - minimumValue_) / width();
}

void RangeSlider::updateLayerFrames() {
    const qreal trackHeight = height() / 3.0;
    trackLayer_.setFrame(QRectF(0, trackHeight, width(), trackHeight));
    trackLayer_.setNeedsDisplay();
    lowerThumbLayer_.setFrame(thumbFrame(lowerValue_));
    upperThumbLayer_.setFrame(thumbFrame(upperValue_));
    redrawThumbs();
}

QRectF RangeSlider::thumbFrame(double value) const {
    return {positionForValue(value) - thumbWidth_ / 2, thumbTop, thumbWidth_, thumbHeight};
}

void RangeSlider::redrawThumbs() {
    lowerThumbLayer_.setNeedsDisplay();
    upperThumbLayer_.setNeedsDisplay();
}

bool RangeSlider::isDragging() const {
    return lowerThumbLayer_.highlighted() || upperThumbLayer_.highlighted();
}

bool RangeSlider::beginTracking(QPointF location) {
    previouslocation_ = location;
    // Where the thumbs overlap, the lower one is taken.
    if (lowerThumbLayer_.containsPoint(location)) {
        lowerThumbLayer_.setHighlighted(true);
        lowerThumbLayer_.setNeedsDisplay();
        lowerLayerSelected_ = true;
    } else if (upperThumbLayer_.containsPoint(location)) {
        upperThumbLayer_.setHighlighted(true);
        upperThumbLayer_.setNeedsDisplay();
        lowerLayerSelected_ = false;
    }
    return isDragging();
}

void RangeSlider::continueTracking(QPointF location) {
    const double deltaX = location.x() - previouslocation_.x();
    previouslocation_ = location;

    // The inverse of positionForValue, so that the thumb stays under the pointer. A slider no
    // wider than a thumb has no room to move one.
    const double travelWidth = width() - thumbWidth_;
    if (travelWidth > 0) {
        const double range = maximumValue_ - minimumValue_;
        const double deltaValue = deltaX * range / travelWidth;
        const double gap = minimumThumbGap();
        // Lower thumb: the minimum first, the gap last, so the gap wins when both conflict.
        // Upper thumb: the gap first, the maximum last, so the maximum wins.
        if (lowerThumbLayer_.highlighted()) {
            setLowerValue(
                std::min(upperValue_ - gap, std::max(minimumValue_, lowerValue_ + deltaValue)));
        } else if (upperThumbLayer_.highlighted()) {
            setUpperValue(
                std::min(maximumValue_, std::max(lowerValue_ + gap, upperValue_ + deltaValue)));
        }
    }
    emit valueChanged(this);
}

void RangeSlider::endTracking() {
    lowerThumbLayer_.setHighlighted(false);
    upperThumbLayer_.setHighlighted(false);
    redrawThumbs();
}

void RangeSlider::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    trackLayer_.paint(painter);
    lowerThumbLayer_.paint(painter);
    upperThumbLayer_.paint(painter);
}

void RangeSlider::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateLayerFrames();
}

void RangeSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A drag whose release never arrived (the grab was taken away) ends before a new one.
    if (isDragging()) {
        endTracking();
    }
    // A press beside the thumbs is still taken (the event stays accepted), so that it does not
    // reach the views underneath; it starts no drag and sends nothing.
    beginTracking(event->position());
}

void RangeSlider::mouseMoveEvent(QMouseEvent* event) {
    if (isDragging()) {
        continueTracking(event->position());
    }
}

void RangeSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && isDragging()) {
        endTracking();
    }
}

void RangeSlider::hideEvent(QHideEvent* event) {
    // A hidden slider gets no release; the drag ends here, like a cancelled touch.
    if (isDragging()) {
        endTracking();
    }
    QWidget::hideEvent(event);
}
