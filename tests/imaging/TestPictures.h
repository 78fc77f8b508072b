#pragma once
// Small pictures made for the imaging tests, and measurements on them.
#include <cstdint>
#include <functional>

#include "imaging/Image.h"

namespace imaging::test {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

Image makePicture(int width, int height, const std::function<Rgba(int x, int y)>& colourAt);
Rgba pixelAt(ConstImageView picture, int x, int y);

Image flatPicture(int width, int height, Rgba colour);
// Left of column `edgeColumn` one colour, from it on the other.
Image verticalEdge(int width, int height, int edgeColumn, Rgba left, Rgba right);
// Above row `edgeRow` one colour, from it on the other.
Image horizontalEdge(int width, int height, int edgeRow, Rgba above, Rgba below);
// Greys 0 .. 255 left to right, the same on every row.
Image greyRamp(int width, int height);
// A photograph-like picture: hues sweeping across, brightness down, some saturation variation.
Image colourfulPicture(int width, int height);
// `base` plus independent noise of ±amplitude per channel (seeded, so repeatable).
Image withNoise(ConstImageView base, int amplitude, std::uint32_t seed);

// Mean of (largest − smallest channel) over all pixels: how colourful the picture is.
double meanChroma(ConstImageView picture);
// Mean and standard deviation of the green channel over a rectangle.
struct Stats {
    double mean = 0.0;
    double deviation = 0.0;
};
Stats greenStats(ConstImageView picture, int x0, int y0, int x1, int y1);

bool samePixels(ConstImageView a, ConstImageView b);

}  // namespace imaging::test
