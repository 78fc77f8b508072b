// The app icon and the home screen's backgrounds: deep night blue with soft accent glows, a
// ribbon of speed lines, the icon and the name in the upper third, the lower half left quiet for
// the home screen's buttons.

#include "Artwork.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace velora::artwork {
namespace {

// The icon's mark: a play triangle with speed lines trailing behind it, on a unit square. Small
// icons get two heavier lines, which stay crisp at a few pixels.
void paintMark(QPainter& painter, const QRectF& box, const QColor& color, bool small) {
    const qreal u = box.width() / 100.0;
    // Drawn on x 10 ... 80; shifted by 5 so that it sits in the middle.
    auto at = [&](qreal x, qreal y) {
        return QPointF(box.left() + (x + 5) * u, box.top() + y * u);
    };
    QPainterPath triangle;
    triangle.moveTo(at(40, 27));
    triangle.cubicTo(at(40, 23), at(44, 21), at(47, 23));
    triangle.lineTo(at(76, 44));
    triangle.cubicTo(at(80, 47), at(80, 53), at(76, 56));
    triangle.lineTo(at(47, 77));
    triangle.cubicTo(at(44, 79), at(40, 77), at(40, 73));
    triangle.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(triangle);
    if (small) {
        painter.setPen(QPen(color, 10 * u, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(at(14, 39), at(28, 39));
        painter.drawLine(at(14, 61), at(28, 61));
        return;
    }
    painter.setPen(QPen(color, 6 * u, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(at(16, 36), at(30, 36));
    painter.drawLine(at(10, 50), at(30, 50));
    painter.drawLine(at(16, 64), at(30, 64));
}

void paintGlow(QPainter& painter, QPointF centre, qreal radius, QColor color) {
    QRadialGradient glow(centre, radius);
    glow.setColorAt(0, color);
    color.setAlpha(0);
    glow.setColorAt(1, color);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(centre, radius, radius);
}

}  // namespace

QImage appIcon(int side) {
    QImage image = canvas(side, side);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile(0, 0, side, side);
    QPainterPath shape;
    shape.addRoundedRect(tile, side * 0.225, side * 0.225);
    QLinearGradient fill(tile.topLeft(), tile.bottomRight());
    fill.setColorAt(0, accent);
    fill.setColorAt(1, accentDeep);
    painter.fillPath(shape, fill);
    painter.setClipPath(shape);
    const bool small = side < 48;
    if (!small) {
        paintGlow(painter, QPointF(side * 0.2, side * 0.1), side * 0.7, QColor(255, 255, 255, 60));
    }
    const qreal inset = side * (small ? 0.11 : 0.16);
    paintMark(painter, tile.adjusted(inset, inset, -inset, -inset), white, small);
    return image;
}

QImage desktopIcon(int side) {
    // The freedesktop sizes leave a little room around the tile, and a soft shadow under it
    // where there are pixels enough to show one.
    const int margin = std::max(1, side / 16);
    const int tileSide = side - 2 * margin;
    QImage image = canvas(side, side);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (side >= 64) {
        const qreal radius = tileSide * 0.225;
        for (int step = 4; step >= 1; --step) {
            const qreal spread = side / 128.0 * step;
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, 14));
            painter.drawRoundedRect(QRectF(margin - spread / 2, margin + spread, tileSide + spread,
                                           tileSide + spread / 2),
                                    radius + spread, radius + spread);
        }
    }
    painter.drawImage(QPoint(margin, margin), appIcon(tileSide));
    return image;
}

QImage homeBackground(int width, int height) {
    QImage image = canvas(width, height);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // Drawn in points of a 414-wide phone; a landscape picture (a desktop window's) in points of
    // a 533-tall window, so that the icon, the name and the line keep to its upper part.
    const bool landscape = width > height;
    const qreal u = landscape ? height / 533.0 : width / 414.0;

    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(10, 12, 20));
    sky.setColorAt(0.55, QColor(14, 18, 34));
    sky.setColorAt(1, QColor(8, 9, 14));
    painter.fillRect(image.rect(), sky);

    paintGlow(painter, QPointF(width * 0.85, height * 0.12), 260 * u, QColor(67, 198, 254, 90));
    paintGlow(painter, QPointF(width * 0.05, height * 0.42), 280 * u, QColor(120, 84, 240, 80));
    paintGlow(painter, QPointF(width * 0.7, height * 0.62), 220 * u, QColor(254, 90, 160, 40));

    // Speed lines: a ribbon of waves that grow tighter from left to right, as if sped up.
    const qreal ribbonY = height * (landscape ? 0.58 : 0.50);
    for (int line = 0; line < 14; ++line) {
        QPainterPath wave;
        const qreal offset = (line - 7) * 7 * u;
        for (int x = 0; x <= width; x += std::max(2, width / 300)) {
            const qreal t = static_cast<qreal>(x) / width;
            const qreal phase = t * t * 18.0 + line * 0.22;
            const qreal y =
                ribbonY + offset * (1.0 - 0.5 * t) + std::sin(phase) * 26 * u * (1 - t * 0.6);
            if (x == 0) {
                wave.moveTo(x, y);
            } else {
                wave.lineTo(x, y);
            }
        }
        QLinearGradient tint(0, 0, width, 0);
        QColor start = accent;
        start.setAlpha(10);
        QColor end = line % 3 == 0 ? QColor(254, 120, 190) : accent;
        end.setAlpha(70 + line * 8);
        tint.setColorAt(0, start);
        tint.setColorAt(1, end);
        painter.setPen(QPen(QBrush(tint), 1.4 * u));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(wave);
    }

    // Icon, name and line in the upper third.
    const qreal iconSide = 96 * u;
    const QRectF iconBox((width - iconSide) / 2, height * (landscape ? 0.11 : 0.16), iconSide,
                         iconSide);
    paintGlow(painter, iconBox.center(), iconSide, QColor(67, 198, 254, 70));
    painter.drawImage(iconBox, appIcon(static_cast<int>(iconSide)));

    painter.setPen(white);
    painter.setFont(typeface(44 * u, QFont::Bold));
    const QRectF nameBox(0, iconBox.bottom() + 18 * u, width, 60 * u);
    painter.drawText(nameBox, Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Velora"));
    painter.setPen(QColor(190, 198, 214));
    painter.setFont(typeface(18 * u, QFont::Medium));
    painter.drawText(QRectF(0, nameBox.bottom() + 4 * u, width, 30 * u),
                     Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Slow it down. Speed it up."));

    // A darker floor for the buttons.
    QLinearGradient floor(0, height * 0.62, 0, height);
    floor.setColorAt(0, QColor(8, 9, 14, 0));
    floor.setColorAt(1, QColor(8, 9, 14, 230));
    painter.fillRect(QRectF(0, height * 0.62, width, height * 0.38), floor);
    return image;
}

}  // namespace velora::artwork
