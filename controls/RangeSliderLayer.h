#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

class QPainter;
class RangeSlider;

// A painting part of RangeSlider: a rectangle in the slider's coordinates that draws itself with
// QPainter. The slider owns its parts as members. GUI thread only.
class RangeSliderLayer {
  public:
    virtual ~RangeSliderLayer() = default;
    RangeSliderLayer(const RangeSliderLayer&) = delete;
    RangeSliderLayer& operator=(const RangeSliderLayer&) = delete;

    // The slider whose values the part draws; null until a slider adopts it. A part without a
    // slider draws nothing.
    RangeSlider* rangeSlider() const { return rangeSlider_; }
    void setRangeSlider(RangeSlider* slider) { rangeSlider_ = slider; }

    // Where the part sits in the slider's coordinates; it may reach outside the slider.
    QRectF frame() const { return frame_; }
    void setFrame(const QRectF& frame) { frame_ = frame; }
    // The frame's own coordinate space: origin (0, 0), the frame's size.
    QRectF bounds() const { return {QPointF(0, 0), frame_.size()}; }
    // Hit test in the slider's coordinates, half-open like a pixel grid: the left and top edges
    // belong to the frame, the right and bottom edges do not.
    bool containsPoint(QPointF point) const;

    // Asks the owning slider to repaint.
    void setNeedsDisplay() const;
    // Draws the part at its frame: moves the painter to the frame's origin and draws in bounds().
    void paint(QPainter& painter) const;

  protected:
    RangeSliderLayer() = default;
    // Draws in bounds() coordinates; runs only while the part has a slider.
    virtual void drawInContext(QPainter& painter, const RangeSlider& slider) const = 0;
    // A rounded rectangle whose corner radius is capped at half the shorter side, so that a
    // large radius gives a capsule rather than elliptic corners.
    static QPainterPath roundedRectPath(const QRectF& rect, qreal cornerRadius);

  private:
    RangeSlider* rangeSlider_ = nullptr;
    QRectF frame_;
};
