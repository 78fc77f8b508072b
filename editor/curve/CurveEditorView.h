#pragma once
// The curve drawn over the clip's duration, shaped by hand: drag a point to move it (the ends
// keep their times), tap the line to add a point there, drag a point off the view to remove it.
// The playhead shows where the preview stands in the source. GUI thread only.

#include "operations/curves/SpeedCurve.h"

#include <QWidget>

#include <optional>
#include <vector>

namespace velora::editor::curve {

class CurveEditorView : public QWidget {
    Q_OBJECT

  public:
    explicit CurveEditorView(QWidget* parent = nullptr);

    // Points in source seconds, the first at 0 and the last at `clipSeconds`.
    void setCurve(std::vector<curves::CurvePoint> points, double clipSeconds);
    const std::vector<curves::CurvePoint>& points() const { return points_; }
    double clipSeconds() const { return clipSeconds_; }
    // The curve the points make now.
    std::shared_ptr<const curves::SpeedCurve> curve() const;
    void setPlayheadSeconds(std::optional<double> seconds);
    std::optional<double> playheadSeconds() const { return playhead_; }

    // Where the curve is drawn, and where point `index` is in it.
    QRectF plotArea() const;
    QPointF pointPosition(size_t index) const;

  signals:
    // At every change, each step of a drag included.
    void pointsChanged();
    // A change is complete: a point added, or a drag ended that moved or removed one.
    void curveEdited();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    std::optional<size_t> pointNear(QPointF position) const;
    bool isRemovable(size_t index) const;
    // The points as drawn: without the one being dragged off.
    std::vector<curves::CurvePoint> shownPoints() const;
    void moveDragged(QPointF position);
    void addPointOnLine(QPointF position);

    std::vector<curves::CurvePoint> points_{{0, 1}, {1, 1}};
    double clipSeconds_ = 1;
    std::optional<double> playhead_;
    std::optional<size_t> dragged_;
    bool draggedOff_ = false;
    bool moved_ = false;
    QPointF pressedAt_;
};

}  // namespace velora::editor::curve
