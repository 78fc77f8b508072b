#pragma once
// Where a smooth curve render puts its pictures: where the curve runs below 1x, one every
// 1 / frame rate of output (those between the source's pictures are built from the motion);
// elsewhere the source's own pictures at their places along the curve. Any thread.
#include <functional>
#include <memory>
#include <optional>

#include "media/Time.h"
#include "operations/curves/SpeedCurve.h"

namespace velora::curves {

// Each output time in turn, increasing, up to (not including) `end`; nothing after the last.
// The source's pictures lie at `firstPictureSeconds` + k / `frameRate`.
std::function<std::optional<media::Time>()> smoothPictureTimes(
    std::shared_ptr<const SpeedCurve> curve, double frameRate, double firstPictureSeconds,
    media::Time end);

// Whether a curve runs below 1x anywhere (where smooth pictures change anything).
bool slowsDown(const SpeedCurve& curve);

}  // namespace velora::curves
