// The camera screen's shutter: a white ring around a red disc (ready to record) or a red rounded
// square (recording; tap to stop), as people know it from their phones.

#include "Artwork.h"

#include <QPainter>

namespace velora::artwork {

QImage captureButton(bool recording, int side) {
    QImage image = canvas(side, side);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal u = side / 100.0;
    const QRectF box(0, 0, side, side);
    const QColor red(255, 59, 48);

    painter.setPen(QPen(white, 6 * u));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(box.adjusted(4 * u, 4 * u, -4 * u, -4 * u));

    painter.setPen(Qt::NoPen);
    painter.setBrush(red);
    if (recording) {
        const qreal square = 38 * u;
        painter.drawRoundedRect(
            QRectF(box.center().x() - square / 2, box.center().y() - square / 2, square, square),
            8 * u, 8 * u);
    } else {
        painter.drawEllipse(box.center(), 39 * u, 39 * u);
    }
    return image;
}

}  // namespace velora::artwork
