#pragma once

#include <QColor>
#include <QPointF>
#include <QWidget>

#include "controls/RangeSliderThumbLayer.h"
#include "controls/RangeSliderTrackLayer.h"

// Horizontal control with two thumbs that choose [lowerValue, upperValue] inside
// [minimumValue, maximumValue]; every drag step is reported with valueChanged(). GUI thread only.
//
// Values set from outside are stored as given (lowerValue may exceed upperValue, the range may
// run backwards); only dragging clamps them. Two assignments are refused, leaving the old value:
// a value that is not finite, and a minimumValue or maximumValue that would leave the range
// empty (maximumValue - minimumValue zero or not a normal number), because positions divide by
// the range. To move the range past its other end, assign the far end first.
class RangeSlider : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double minimumValue READ minimumValue WRITE setMinimumValue)
    Q_PROPERTY(double maximumValue READ maximumValue WRITE setMaximumValue)
    Q_PROPERTY(double lowerValue READ lowerValue WRITE setLowerValue)
    Q_PROPERTY(double upperValue READ upperValue WRITE setUpperValue)
    Q_PROPERTY(QColor trackTintColor READ trackTintColor WRITE setTrackTintColor)
    Q_PROPERTY(QColor trackHighlightTintColor READ trackHighlightTintColor WRITE
                   setTrackHighlightTintColor)
    Q_PROPERTY(QColor thumbTintColor READ thumbTintColor WRITE setThumbTintColor)
    Q_PROPERTY(QColor thumbBorderColor READ thumbBorderColor WRITE setThumbBorderColor)
    Q_PROPERTY(qreal thumbBorderWidth READ thumbBorderWidth WRITE setThumbBorderWidth)
    Q_PROPERTY(qreal curvaceousness READ curvaceousness WRITE setCurvaceousness)
    Q_PROPERTY(int tag READ tag WRITE setTag)

  public:
    explicit RangeSlider(QWidget* parent = nullptr);
    // A slider laid out at once for `frame`, in the parent's coordinates.
    explicit RangeSlider(const QRect& frame, QWidget* parent = nullptr);

    // Which thumb the latest drag took: true for the lower one. Kept when a press misses both.
    bool lowerLayerSelected() const { return lowerLayerSelected_; }

    // Each value assignment lays the thumbs out again.
    double minimumValue() const { return minimumValue_; }
    void setMinimumValue(double value);
    double maximumValue() const { return maximumValue_; }
    void setMaximumValue(double value);
    double lowerValue() const { return lowerValue_; }
    void setLowerValue(double value);
    double upperValue() const { return upperValue_; }
    void setUpperValue(double value);

    QColor trackTintColor() const { return trackTintColor_; }
    void setTrackTintColor(const QColor& color);
    QColor trackHighlightTintColor() const { return trackHighlightTintColor_; }
    void setTrackHighlightTintColor(const QColor& color);
    QColor thumbTintColor() const { return thumbTintColor_; }
    void setThumbTintColor(const QColor& color);
    // Copied into both thumbs' strokeColor on assignment.
    QColor thumbBorderColor() const { return thumbBorderColor_; }
    void setThumbBorderColor(const QColor& color);
    // Copied into both thumbs' lineWidth on assignment; negative or non-finite widths are refused.
    qreal thumbBorderWidth() const { return thumbBorderWidth_; }
    void setThumbBorderWidth(qreal width);
    // Roundness of track and thumbs: 0 square corners, 1 fully rounded; stored clamped to [0, 1].
    qreal curvaceousness() const { return curvaceousness_; }
    void setCurvaceousness(qreal curvaceousness);

    // Touch location at the previous drag step, in the slider's coordinates.
    QPointF previouslocation() const { return previouslocation_; }

    const RangeSliderTrackLayer& trackLayer() const { return trackLayer_; }
    const RangeSliderThumbLayer& lowerThumbLayer() const { return lowerThumbLayer_; }
    const RangeSliderThumbLayer& upperThumbLayer() const { return upperThumbLayer_; }
    qreal thumbWidth() const { return thumbWidth_; }

    // Identifies the control among its siblings (the trim slider is 1000).
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // x of the centre of a thumb standing at `value`.
    qreal positionForValue(double value) const;
    // The value distance a drag keeps between the thumbs: 0.6 thumb widths of the width (0 while
    // the slider has no width).
    double minimumThumbGap() const;
    // Track across the middle third of the height; thumbs thumbWidth wide and 50 tall from
    // 5 above the top edge, whatever the height.
    void updateLayerFrames();

  signals:
    // Sent after every drag step, also when a clamp holds the thumb where it was.
    void valueChanged(RangeSlider* slider);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    static constexpr qreal thumbHeight = 50;
    static constexpr qreal thumbTop = -5;
    // Smallest distance the drag keeps between the thumbs, in thumb widths.
    static constexpr qreal thumbGapInThumbWidths = 0.6;

    bool isDragging() const;
    // The tracking steps of a drag: press, each move, release.
    bool beginTracking(QPointF location);
    void continueTracking(QPointF location);
    void endTracking();
    QRectF thumbFrame(double value) const;
    void redrawThumbs();

    bool lowerLayerSelected_ = false;
    double minimumValue_ = 0;
    double maximumValue_ = 100;
    double lowerValue_ = 0;
    double upperValue_ = 100;
    QColor trackTintColor_ = Qt::transparent;
    QColor trackHighlightTintColor_ = Qt::transparent;
    QColor thumbTintColor_ = Qt::white;
    QColor thumbBorderColor_ = RangeSliderThumbLayer::defaultStrokeColor();
    qreal thumbBorderWidth_ = RangeSliderThumbLayer::defaultLineWidth;
    qreal curvaceousness_ = 1;
    QPointF previouslocation_;
    RangeSliderTrackLayer trackLayer_;
    RangeSliderThumbLayer lowerThumbLayer_;
    RangeSliderThumbLayer upperThumbLayer_;
    qreal thumbWidth_ = 13;
    int tag_ = 0;
};
