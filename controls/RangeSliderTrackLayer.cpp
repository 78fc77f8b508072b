#include "controls/RangeSliderTrackLayer.h"

#include <QPainter>

#include "controls/RangeSlider.h"

void RangeSliderTrackLayer::drawInContext(QPainter& painter, const RangeSlider& slider) const {
    const QRectF trackRect = bounds();
    const qreal cornerRadius = trackRect.height() * slider.curvaceousness() * 0.5;
    painter.fillPath(roundedRectPath(trackRect, cornerRadius), slider.trackTintColor());

    // The track starts at the slider's left edge, so slider positions serve as track x.
    const qreal lowerX = slider.positionForValue(slider.lowerValue());
    const qreal upperX = slider.positionForValue(slider.upperValue());
    // normalized(): values swapped from outside still highlight the span between the thumbs.
    const QRectF highlightRect =
        QRectF(QPointF(lowerX, 0), QPointF(upperX, trackRect.height())).normalized();
    painter.fillRect(highlightRect, slider.trackHighlightTintColor());
}
