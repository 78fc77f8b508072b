#pragma once
// Tone curves for the colour looks: a smooth curve through a few control points, baked into a
// 256-entry table from input level to output level.
#include <array>
#include <cstdint>
#include <initializer_list>

namespace imaging::kernels {

using ToneTable = std::array<std::uint8_t, 256>;

struct CurvePoint {
    int input;   // 0 .. 255, increasing from point to point; the first is 0, the last 255
    int output;  // 0 .. 255
};

// A monotone cubic through the points (Fritsch–Carlson slopes), so the curve never overshoots
// between points and keeps the order of levels wherever the points do.
ToneTable toneTable(std::initializer_list<CurvePoint> points);

// The table of a function from level 0 .. 1 to level 0 .. 1, clamped and rounded.
template <typename Function>
ToneTable tableOf(Function&& function) {
    ToneTable table{};
    for (int level = 0; level < 256; ++level) {
        const double value = function(level / 255.0) * 255.0 + 0.5;
        table[static_cast<std::size_t>(level)] = static_cast<std::uint8_t>(value < 0.0     ? 0.0
                                                                           : value > 255.0 ? 255.0
                                                                                           : value);
    }
    return table;
}

}  // namespace imaging::kernels
