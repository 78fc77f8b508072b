#pragma once

#include "controls/RangeSliderLayer.h"

// The track of a RangeSlider: the whole range in trackTintColor, the chosen range between the
// thumb centres in trackHighlightTintColor. GUI thread only.
class RangeSliderTrackLayer final : public RangeSliderLayer {
  protected:
    void drawInContext(QPainter& painter, const RangeSlider& slider) const override;
};
