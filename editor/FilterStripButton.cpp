/*
 * Keeps a border's width and colour and strokes it over what the base button paints; a change of
 * either schedules a repaint, an unchanged pair does not.
 */
#include "editor/FilterStripButton.h"

#include <QPainter>
#include <QPainterPath>

namespace velora::editor {

void FilterStripButton::setBorder(qreal widthPx, const QColor& color) {
    if (widthPx == borderWidth_ && color == borderColor_) {
        return;
    }
    borderWidth_ = widthPx;
    borderColor_ = color;
    update();
}

void FilterStripButton::paintEvent(QPaintEvent* event) {
    ui::ToolButton::paintEvent(event);
    if (borderWidth_ <= 0 || borderColor_.alpha() == 0) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inside the edge, as a layer's border is.
    const qreal inset = borderWidth_ / 2;
    // A pen is centred on its path, so width 2 on corner radius 5 runs 1 inside the edge with
    // radius 4.
    const QRectF edge = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    const qreal radius = std::max<qreal>(0, cornerRadius() - inset);
    painter.setPen(QPen(borderColor_, borderWidth_));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(edge, radius, radius);
}

}  // namespace velora::editor
