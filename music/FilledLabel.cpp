/*
 * Fills the label's rectangle before QLabel paints, so text lies over the colour; a fully
 * transparent colour skips the fill.
 */
#include "music/FilledLabel.h"

#include <QPainter>

namespace velora {

void FilledLabel::setBackgroundColor(const QColor& color) {
    backgroundColor_ = color;
    update();
}

void FilledLabel::paintEvent(QPaintEvent* event) {
    if (backgroundColor_.alpha() > 0) {
        QPainter(this).fillRect(rect(), backgroundColor_);
    }
    QLabel::paintEvent(event);
}

}  // namespace velora
