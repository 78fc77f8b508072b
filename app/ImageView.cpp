/*
 * Paints a stored pixmap scaled to cover the widget and centred, so that what sticks out is
 * clipped.
 */
#include "app/ImageView.h"

#include <QPainter>

namespace velora::app {

ImageView::ImageView(QWidget* parent) : QWidget(parent) {
    // Tells Qt that each paint covers the whole widget, so a null image must still be filled with
    // black.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ImageView::setImage(const QPixmap& image) {
    image_ = image;
    update();
}

void ImageView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    if (image_.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A 100 by 200 picture in a 300 by 300 widget becomes 300 by 600 and starts at y = -150.
    const QSizeF shown =
        image_.deviceIndependentSize().scaled(size(), Qt::KeepAspectRatioByExpanding);
    painter.drawPixmap(
        QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown),
        image_, QRectF(image_.rect()));
}

}  // namespace velora::app
