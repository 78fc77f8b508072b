// The rating popup's mood buttons: three faces on a 128 x 128 grid (shown at 64 and 44 points),
// an outline when normal and a filled accent disc when selected.

#include "Artwork.h"

#include <QPainter>
#include <QPainterPath>

namespace velora::artwork {
namespace {

constexpr int side = 128;
constexpr qreal stroke = 7;
constexpr QPointF centre{64, 64};
constexpr QColor outline{200, 205, 215};

void eyes(QPainter& p, const QColor& color, qreal y) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QPointF(47, y), 7, 8);
    p.drawEllipse(QPointF(81, y), 7, 8);
    p.restore();
}

// A mouth from (30 + inset, y) to (98 - inset, y) bending by `bend` (down > 0 smiles).
void mouth(QPainter& p, qreal y, qreal inset, qreal bend) {
    QPainterPath path;
    path.moveTo(36 + inset, y);
    path.quadTo(64, y + 2 * bend, 92 - inset, y);
    p.drawPath(path);
}

}  // namespace

QImage moodFace(const QString& mood, bool selected) {
    QImage image = canvas(side, side);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor features = selected ? ink : outline;
    if (selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent);
        painter.drawEllipse(centre, 60, 60);
    } else {
        painter.setPen(QPen(outline, stroke));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, 56, 56);
    }
    painter.setPen(QPen(features, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    if (mood == QLatin1String("help")) {
        eyes(painter, features, 52);
        mouth(painter, 90, 4, -12);
        // Worried brows.
        painter.drawLine(QPointF(36, 38), QPointF(52, 32));
        painter.drawLine(QPointF(92, 38), QPointF(76, 32));
    } else if (mood == QLatin1String("suggest")) {
        eyes(painter, features, 54);
        mouth(painter, 84, 8, 0);
        // One raised brow: thinking.
        painter.drawLine(QPointF(74, 34), QPointF(90, 38));
    } else if (mood == QLatin1String("happy")) {
        eyes(painter, features, 50);
        mouth(painter, 76, 0, 16);
    } else {
        return {};
    }
    return image;
}

}  // namespace velora::artwork
