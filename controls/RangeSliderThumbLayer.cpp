/*
 * Draws a thumb from one path used up to three times: fill, outline, and a shade while
 * highlighted.
 */
#include "controls/RangeSliderThumbLayer.h"

#include <QPainter>

#include "controls/RangeSlider.h"

void RangeSliderThumbLayer::drawInContext(QPainter& painter, const RangeSlider& slider) const {
    // The inset leaves room for the outline inside the frame.
    const QRectF thumbRect = bounds().adjusted(2, 2, -2, -2);
    const qreal cornerRadius = thumbRect.height() * slider.curvaceousness() / 2;
    const QPainterPath thumbPath = roundedRectPath(thumbRect, cornerRadius);

    painter.fillPath(thumbPath, slider.thumbTintColor());
    painter.strokePath(thumbPath, QPen(strokeColor_, lineWidth_));
    // Translucent black over the finished thumb darkens its tint without needing a second colour.
    if (highlighted_) {
        painter.fillPath(thumbPath, QColor::fromRgbF(0, 0, 0, 0.1f));
    }
}
