/*
 * Converts between clip time and speed on one side and widget pixels on the other, and builds
 * paths and pixmaps from that mapping. The curve line and the 1x rule go through pointAt;
 * secondsAt and speedAt undo it for mouse positions. No state is kept between calls.
 */
#include "editor/curve/CurveDrawing.h"

#include "ui/Theme.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace velora::editor::curve {
namespace {

const double kLogRange = std::log(curves::kMaximumCurveSpeed / curves::kMinimumCurveSpeed);

}  // namespace

// Equal speed ratios take equal heights: from 0.25x to 4x, 1x gives ln 4 / ln 16 = 0.5, the
// middle. Nothing is clamped here, and clipSeconds must not be zero.
QPointF pointAt(const QRectF& area, double clipSeconds, double seconds, double speed) {
    double level = std::log(speed / curves::kMinimumCurveSpeed) / kLogRange;
    return {area.left() + area.width() * seconds / clipSeconds,
            area.bottom() - area.height() * level};
}

double secondsAt(const QRectF& area, double clipSeconds, double x) {
    return std::clamp((x - area.left()) / area.width(), 0.0, 1.0) * clipSeconds;
}

double speedAt(const QRectF& area, double y) {
    // Positions above or below the plot give the end speeds, so a drag outside it stays within the
    // range.
    double level = std::clamp((area.bottom() - y) / area.height(), 0.0, 1.0);
    return curves::kMinimumCurveSpeed * std::exp(level * kLogRange);
}

QPainterPath curvePath(const curves::SpeedCurve& curve, const QRectF& area) {
    QPainterPath path;
    // About one sample every two pixels: a width of 200 gives 100 steps and 101 points.
    const int steps = std::max(2, static_cast<int>(area.width() / 2));
    const double clipSeconds = curve.sourceSeconds();
    for (int i = 0; i <= steps; ++i) {
        double seconds = clipSeconds * i / steps;
        QPointF point = pointAt(area, clipSeconds, seconds, curve.speedAt(seconds));
        if (i == 0) {
            path.moveTo(point);
        } else {
            path.lineTo(point);
        }
    }
    return path;
}

QPixmap curveThumbnail(const std::vector<curves::CurvePoint>& fractions, QSize size) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    // With a clip length of 1, the fractions serve directly as seconds.
    auto curve = curves::SpeedCurve::fromFractions(fractions, 1.0);
    if (!curve) {
        return pixmap;
    }
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(3, 3, -3, -3);
    painter.setPen(QPen(ui::theme::separator, 1, Qt::DashLine));
    double middle = pointAt(area, 1.0, 0, 1.0).y();
    painter.drawLine(QPointF(area.left(), middle), QPointF(area.right(), middle));
    painter.setPen(QPen(ui::theme::highlight, 2));
    painter.drawPath(curvePath(*curve, area));
    return pixmap;
}

}  // namespace velora::editor::curve
