/*
 * Holds the built-in speed curves, finds one by a loosely typed name, and samples curves for
 * display. sketchOf turns a preset into a SpeedCurve, has sampleSpeeds read it at even steps and
 * maps each speed to a block character. The presets live in one static table, so pointers from
 * findCurvePreset stay valid while the program runs.
 */
#include "operations/curves/CurvePresets.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace velora::curves {
namespace {

// "Slow middle", "slow-middle" and "SLOW_MIDDLE" all become "slowmiddle".
std::string folded(const std::string& text) {
    std::string result;
    for (char c : text) {
        if (c != ' ' && c != '-' && c != '_') {
            // The cast to unsigned char is needed because tolower is undefined for negative
            // values, which bytes outside ASCII can be.
            result += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return result;
}

}  // namespace

const std::vector<CurvePreset>& curvePresets() {
    // Each point pairs a fraction of the clip, rising from 0 to 1, with the speed there. Bullet
    // holds 2 up to 0.4, reaches 0.25 at the midpoint and is back at 2 by 0.6.
    static const std::vector<CurvePreset> presets = {
        {"slow-middle", "Slow middle", {{0, 1.5}, {0.35, 0.3}, {0.65, 0.3}, {1, 1.5}}},
        {"slow-start", "Slow start", {{0, 0.25}, {0.4, 0.5}, {1, 2}}},
        {"slow-end", "Slow end", {{0, 2}, {0.6, 0.5}, {1, 0.25}}},
        {"montage", "Montage", {{0, 0.5}, {0.25, 0.5}, {0.5, 3}, {0.75, 0.5}, {1, 0.5}}},
        {"flash-in", "Flash in", {{0, 3}, {0.4, 3}, {0.55, 0.3}, {1, 0.3}}},
        {"flash-out", "Flash out", {{0, 0.3}, {0.45, 0.3}, {0.6, 3}, {1, 3}}},
        {"bullet", "Bullet", {{0, 2}, {0.4, 2}, {0.5, 0.25}, {0.6, 2}, {1, 2}}},
        {"pulse", "Pulse", {{0, 1}, {0.2, 0.35}, {0.4, 2}, {0.6, 0.35}, {0.8, 2}, {1, 1}}},
    };
    return presets;
}

const CurvePreset* findCurvePreset(const std::string& name) {
    const std::string wanted = folded(name);
    for (const CurvePreset& preset : curvePresets()) {
        if (folded(preset.name) == wanted || folded(preset.title) == wanted) {
            return &preset;
        }
    }
    return nullptr;
}

std::vector<double> sampleSpeeds(const SpeedCurve& curve, size_t count) {
    // Two samples at least, since the step divides by count - 1. Both ends are included: 5 samples
    // of an 8 s curve fall at 0, 2, 4, 6 and 8 s.
    count = std::max<size_t>(count, 2);
    std::vector<double> speeds;
    for (size_t i = 0; i < count; ++i) {
        double at = curve.sourceSeconds() * static_cast<double>(i) / static_cast<double>(count - 1);
        speeds.push_back(curve.speedAt(at));
    }
    return speeds;
}

std::string sketchOf(const CurvePreset& preset, size_t width) {
    static const std::array<const char*, 8> blocks = {"▁", "▂", "▃", "▄", "▅", "▆", "▇", "█"};
    // With a length of one second, fractions and seconds are the same numbers.
    std::shared_ptr<const SpeedCurve> curve = SpeedCurve::fromFractions(preset.fractions, 1.0);
    if (!curve) {
        return {};
    }
    std::string sketch;
    const double range = std::log(kMaximumCurveSpeed / kMinimumCurveSpeed);
    for (double speed : sampleSpeeds(*curve, width)) {
        // On a logarithmic scale, halving and doubling the speed move the sketch by equal heights.
        // The slowest speed gives level 0 and the fastest 1; a level of 0.5 gives 3.5, rounded to
        // index 4, the fifth block.
        double level = std::log(speed / kMinimumCurveSpeed) / range;
        auto index = static_cast<size_t>(std::lround(level * (blocks.size() - 1)));
        sketch += blocks[std::min(index, blocks.size() - 1)];
    }
    return sketch;
}

}  // namespace velora::curves
