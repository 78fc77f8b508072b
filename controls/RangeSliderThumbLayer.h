#pragma once

#include <QColor>

#include "controls/RangeSliderLayer.h"

// One thumb of a RangeSlider: a rounded bar in the slider's thumbTintColor with its own outline,
// darkened while it is being dragged. GUI thread only.
class RangeSliderThumbLayer final : public RangeSliderLayer {
  public:
    // Outline colour of a thumb until the slider's thumbBorderColor is assigned.
    static QColor defaultStrokeColor() { return QColor::fromRgbF(0.5f, 0.5f, 0.5f); }
    static constexpr qreal defaultLineWidth = 0.5;

    // True while the thumb is being dragged.
    bool highlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { highlighted_ = highlighted; }

    QColor strokeColor() const { return strokeColor_; }
    void setStrokeColor(const QColor& color) { strokeColor_ = color; }

    qreal lineWidth() const { return lineWidth_; }
    void setLineWidth(qreal width) { lineWidth_ = width; }

  protected:
    void drawInContext(QPainter& painter, const RangeSlider& slider) const override;

  private:
    bool highlighted_ = false;
    QColor strokeColor_ = defaultStrokeColor();
    qreal lineWidth_ = defaultLineWidth;
};
