#pragma once
// The named speed curves offered ready-made, their points given as fractions of the clip so
// that each fits any clip, and a coarse sketch of each for thumbnails. Any thread.
#include <memory>
#include <string>
#include <vector>

#include "operations/curves/SpeedCurve.h"

namespace velora::curves {

struct CurvePreset {
    std::string name;   // for the command line: "slow-middle"
    std::string title;  // for the screens: "Slow middle"
    std::vector<CurvePoint> fractions;
};

const std::vector<CurvePreset>& curvePresets();
// The preset called `name` (its name or title, case, spaces, dashes and underscores ignored), or
// nothing.
const CurvePreset* findCurvePreset(const std::string& name);

// The speed at `count` evenly spaced moments of the clip (count >= 2), first and last included.
std::vector<double> sampleSpeeds(const SpeedCurve& curve, size_t count);
// A one-line sketch of the preset's speed from start to end, in `width` block characters
// (UTF-8), higher for faster on a logarithmic scale from 0.25x to 4x.
std::string sketchOf(const CurvePreset& preset, size_t width);

}  // namespace velora::curves
