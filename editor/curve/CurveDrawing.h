#pragma once
// How a speed curve is drawn: time across, speed up on a logarithmic scale (0.25x at the bottom,
// 1x in the middle, 4x at the top), and the small thumbnails of the presets. GUI thread only.

#include "operations/curves/SpeedCurve.h"

#include <QPainterPath>
#include <QPixmap>
#include <QPointF>
#include <QRectF>

#include <vector>

namespace velora::editor::curve {

// Where (source second, speed) lies in `area`, for a clip of `clipSeconds`; and back.
QPointF pointAt(const QRectF& area, double clipSeconds, double seconds, double speed);
double secondsAt(const QRectF& area, double clipSeconds, double x);
double speedAt(const QRectF& area, double y);

// The curve's line across `area`.
QPainterPath curvePath(const curves::SpeedCurve& curve, const QRectF& area);

// A thumbnail of a curve given by points as fractions of the clip: its line, accent-coloured, on
// a faint 1x rule.
QPixmap curveThumbnail(const std::vector<curves::CurvePoint>& fractions, QSize size);

}  // namespace velora::editor::curve
