/*
 * Holds the painting steps the slider's parts share: paint() moves the painter to the frame's
 * corner, then hands over to the subclass's drawInContext().
 */
#include "controls/RangeSliderLayer.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "controls/RangeSlider.h"

bool RangeSliderLayer::containsPoint(QPointF point) const {
    return point.x() >= frame_.left() && point.x() < frame_.right() && point.y() >= frame_.top() &&
           point.y() < frame_.bottom();
}

void RangeSliderLayer::setNeedsDisplay() const {
    if (rangeSlider_ != nullptr) {
        rangeSlider_->update();
    }
}

void RangeSliderLayer::paint(QPainter& painter) const {
    // Values far outside the range can push a frame to infinity; such a part has nowhere to draw.
    const bool frameIsFinite = std::isfinite(frame_.x()) && std::isfinite(frame_.y()) &&
                               std::isfinite(frame_.width()) && std::isfinite(frame_.height());
    if (rangeSlider_ == nullptr || !frameIsFinite) {
        return;
    }
    // Save and restore undo the shift, so the next part painted starts from the slider's
    // coordinates again.
    painter.save();
    painter.translate(frame_.topLeft());
    drawInContext(painter, *rangeSlider_);
    painter.restore();
}

QPainterPath RangeSliderLayer::roundedRectPath(const QRectF& rect, qreal cornerRadius) {
    // A 9 by 46 thumb allows at most 4.5, so a requested 23 gives a capsule; a negative side would
    // break the clamp's bounds.
    const qreal radius = std::clamp(cornerRadius, 0.0, std::min(rect.width(), rect.height()) / 2);
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}
