/*
 * Turns mouse gestures into edits of a time-ordered list of curve points and paints the result. A
 * press picks the point under the cursor, moves shift it, and the release ends the drag or, when
 * nothing was grabbed and the mouse hardly moved, tries to insert a point on the line. Hit testing
 * and painting share plotArea() and the CurveDrawing conversions, so they agree on where a point
 * lies. The press sets up the drag state that the later handlers read, and a point dragged off
 * stays in points_ until the release erases it.
 */
#include "editor/curve/CurveEditorView.h"

#include "editor/curve/CurveDrawing.h"
#include "ui/Theme.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace velora::editor::curve {
namespace {

constexpr double kGrabRadiusPx = 16;
constexpr double kLineTolerancePx = 18;
constexpr double kMoveThresholdPx = 4;
// A point dragged this far outside the view is removed when let go.
constexpr double kOffViewPx = 24;
constexpr double kMarginPx = 14;
// Points keep this share of the clip between them.
constexpr double kMinimumGapFraction = 0.02;

}  // namespace

CurveEditorView::CurveEditorView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("curveEditor"));
    setMinimumHeight(110);
    // Move events arrive only while a button is held, so mouseMoveEvent can rely on a press having
    // set pressedAt_ and moved_.
    setMouseTracking(false);
}

// Drops a drag in progress, because dragged_ is an index into the list being replaced.
void CurveEditorView::setCurve(std::vector<curves::CurvePoint> points, double clipSeconds) {
    points_ = std::move(points);
    clipSeconds_ = clipSeconds;
    dragged_.reset();
    draggedOff_ = false;
    update();
}

std::shared_ptr<const curves::SpeedCurve> CurveEditorView::curve() const {
    return curves::SpeedCurve::make(shownPoints(), clipSeconds_);
}

void CurveEditorView::setPlayheadSeconds(std::optional<double> seconds) {
    if (seconds != playhead_) {
        playhead_ = seconds;
        update();
    }
}

QRectF CurveEditorView::plotArea() const {
    // The left side gives up 28 px more than the margin, 42 in all, as room for the speed labels
    // paintEvent draws there.
    return QRectF(rect()).adjusted(kMarginPx + 28, kMarginPx, -kMarginPx, -kMarginPx);
}

QPointF CurveEditorView::pointPosition(size_t index) const {
    const curves::CurvePoint& point = points_.at(index);
    return pointAt(plotArea(), clipSeconds_, point.sourceSeconds, point.speed);
}

// The ends do not qualify, so a removable point has a neighbour on both sides, which moveDragged
// reads.
bool CurveEditorView::isRemovable(size_t index) const {
    return index > 0 && index + 1 < points_.size();
}

std::vector<curves::CurvePoint> CurveEditorView::shownPoints() const {
    std::vector<curves::CurvePoint> shown = points_;
    if (dragged_ && draggedOff_) {
        shown.erase(shown.begin() + static_cast<std::ptrdiff_t>(*dragged_));
    }
    return shown;
}

std::optional<size_t> CurveEditorView::pointNear(QPointF position) const {
    std::optional<size_t> nearest;
    double best = kGrabRadiusPx;
    for (size_t i = 0; i < points_.size(); ++i) {
        double distance =
            std::hypot(pointPosition(i).x() - position.x(), pointPosition(i).y() - position.y());
        // The limit shrinks to the best distance so far: the closest point within 16 px wins, and
        // on a tie the later one.
        if (distance <= best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

void CurveEditorView::moveDragged(QPointF position) {
    const size_t index = *dragged_;
    const QRectF outside =
        QRectF(rect()).adjusted(-kOffViewPx, -kOffViewPx, kOffViewPx, kOffViewPx);
    // Worked out afresh at each step, so bringing the point back before letting go cancels the
    // removal.
    draggedOff_ = isRemovable(index) && !outside.contains(position);
    curves::CurvePoint& point = points_[index];
    const QRectF area = plotArea();
    point.speed = speedAt(area, position.y());
    if (isRemovable(index)) {
        const double gap = clipSeconds_ * kMinimumGapFraction;
        // In a 10 s clip the gap is 0.2 s, so a point between neighbours at 2 s and 5 s stays
        // within 2.2 s to 4.8 s. Points thus never swap places, and dragged_ keeps naming the same
        // one.
        point.sourceSeconds = std::clamp(secondsAt(area, clipSeconds_, position.x()),
                                         points_[index - 1].sourceSeconds + gap,
                                         points_[index + 1].sourceSeconds - gap);
    }
}

void CurveEditorView::addPointOnLine(QPointF position) {
    auto curve = curves::SpeedCurve::make(points_, clipSeconds_);
    if (!curve || points_.size() >= curves::kMaximumCurvePoints) {
        return;
    }
    const QRectF area = plotArea();
    const double seconds = secondsAt(area, clipSeconds_, position.x());
    const double speed = curve->speedAt(seconds);
    // Only the vertical distance counts, up to 18 px either way. The new point takes the curve's
    // own speed at that time, not the height tapped.
    if (std::abs(pointAt(area, clipSeconds_, seconds, speed).y() - position.y()) >
        kLineTolerancePx) {
        return;
    }
    const double gap = clipSeconds_ * kMinimumGapFraction;
    // Inserting before the first later point keeps the list in time order. A tap beyond an end, or
    // less than a gap from a neighbour, adds nothing.
    auto after = std::find_if(points_.begin(), points_.end(), [&](const curves::CurvePoint& p) {
        return p.sourceSeconds > seconds;
    });
    if (after == points_.begin() || after == points_.end() ||
        seconds - std::prev(after)->sourceSeconds < gap || after->sourceSeconds - seconds < gap) {
        return;
    }
    points_.insert(after, {seconds, speed});
    update();
    emit pointsChanged();
    emit curveEdited();
}

void CurveEditorView::mousePressEvent(QMouseEvent* event) {
    pressedAt_ = event->position();
    moved_ = false;
    draggedOff_ = false;
    dragged_ = pointNear(event->position());
}

void CurveEditorView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF delta = event->position() - pressedAt_;
    // Once past 4 px the gesture stays a drag even if the cursor returns; a shaky click below that
    // leaves the point where it was.
    moved_ = moved_ || std::hypot(delta.x(), delta.y()) > kMoveThresholdPx;
    if (dragged_ && moved_) {
        moveDragged(event->position());
        update();
        emit pointsChanged();
    }
}

void CurveEditorView::mouseReleaseEvent(QMouseEvent* event) {
    if (dragged_) {
        if (draggedOff_) {
            points_.erase(points_.begin() + static_cast<std::ptrdiff_t>(*dragged_));
        }
        const bool changed = moved_;
        // Cleared before the signals go out: a slot calling curve() would otherwise have
        // shownPoints() drop a second point by the stale index.
        dragged_.reset();
        draggedOff_ = false;
        update();
        if (changed) {
            emit pointsChanged();
            emit curveEdited();
        }
        return;
    }
    if (!moved_) {
        addPointOnLine(event->position());
    }
}

void CurveEditorView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), ui::theme::raisedSurface);
    const QRectF area = plotArea();

    QFont small = font();
    small.setPixelSize(10);
    painter.setFont(small);
    for (double speed : {0.25, 0.5, 1.0, 2.0, 4.0}) {
        const double y = pointAt(area, clipSeconds_, 0, speed).y();
        painter.setPen(QPen(ui::theme::separator, 1, speed == 1.0 ? Qt::SolidLine : Qt::DotLine));
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        painter.setPen(ui::theme::secondaryText);
        painter.drawText(QRectF(0, y - 7, area.left() - 4, 14), Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("%1x").arg(speed));
    }
    // Built from shownPoints(), so while a point is held off the view the line already has the
    // shape its removal will leave.
    if (auto curve = this->curve()) {
        painter.setPen(QPen(ui::theme::highlight, 2.5));
        painter.drawPath(curvePath(*curve, area));
    }
    if (playhead_) {
        // Only x is used, so the speed passed here does not matter.
        const double x =
            pointAt(area, clipSeconds_, std::clamp(*playhead_, 0.0, clipSeconds_), 1).x();
        painter.setPen(QPen(Qt::white, 1.5));
        painter.drawLine(QPointF(x, area.top() - 6), QPointF(x, area.bottom() + 6));
    }
    for (size_t i = 0; i < points_.size(); ++i) {
        // An empty dragged_ equals no index. The loop runs over points_, so a point about to be
        // removed is still marked, as an unfilled ring.
        const bool off = dragged_ == i && draggedOff_;
        painter.setPen(QPen(off ? ui::theme::destructive : Qt::white, 2));
        painter.setBrush(off ? QColor(Qt::transparent) : ui::theme::highlight);
        painter.drawEllipse(pointPosition(i), 6, 6);
    }
}

}  // namespace velora::editor::curve
