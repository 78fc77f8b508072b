/*
 * Lets the base tool button paint itself, then strokes a rounded border over it when the width is
 * positive and the colour not fully transparent. Both setters schedule a repaint.
 */
#include "result/rating/SuggestionButton.h"

#include <QPainter>

namespace velora::rating {

void SuggestionButton::setBorderColor(const QColor& color) {
    borderColor_ = color;
    update();
}

void SuggestionButton::setBorderWidth(qreal width) {
    borderWidth_ = width;
    update();
}

void SuggestionButton::paintEvent(QPaintEvent* event) {
    ToolButton::paintEvent(event);
    if (borderWidth_ <= 0 || borderColor_.alpha() == 0) {
        return;
    }
    // Drawn inside the bounds, as a layer's border is.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(borderColor_, borderWidth_));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path: width 2 gives inset 1, so the stroke's outer edge meets the
    // bounds and a corner radius of 8 is drawn at 7.
    const qreal inset = borderWidth_ / 2;
    const qreal radius = std::max<qreal>(0, cornerRadius() - inset);
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius, radius);
}

}  // namespace velora::rating
