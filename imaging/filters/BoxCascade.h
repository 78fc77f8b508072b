#pragma once
// Blur by a cascade of box passes: along x, then along y. Each pass costs the same whatever its
// radius (a running sum), and three passes come close to a Gaussian. The picture counts as
// extended without limit by repeating its edge pixels, exactly: no pass ever sees the end of a
// line, and the output is the picture's extent.
#include <array>
#include <functional>
#include <span>

#include "imaging/FilterWorkspace.h"
#include "imaging/Image.h"
#include "imaging/Plane.h"

namespace imaging::kernels {

struct BoxPass {
    int radius = 0;          // full weight over 2·radius + 1 pixels centred on the output pixel
    float endWeight = 0.0f;  // weight 0 .. 1 of the next pixel on either side, which lets a pass
                             // reach any variance between those of two whole boxes
};

// Three passes whose combined kernel has variance sigma² (two equal plain boxes and a third with
// end weights making up the rest).
std::array<BoxPass, 3> gaussianPasses(double sigma);

// What is blurred: the four channels of each pixel, or its luma (in 1/256 steps) alone.
enum class BlurredSamples { rgba, luma };

// A box pass whose box is `scale` times as wide (2·radius + 1 + 2·endWeight pixels, 0 < scale):
// the same blur on a picture scaled by `scale`, such as a preview's. A box under one pixel wide
// leaves the picture as it is.
BoxPass scaledPass(BoxPass pass, double scale);
// scaledPass(pass, 0.5): the same blur on a plane of half the size, such as a 4:2:0 picture's
// chroma.
BoxPass halfSizePass(BoxPass pass);

// Receives the blurred picture piece by piece: row y, pixels [firstPixel, firstPixel + pixels),
// 4 or 1 float samples per pixel. Every pixel arrives exactly once.
using BlurredRowSink = std::function<void(int y, int firstPixel, int pixels, const float* samples)>;

// Blurs output rows `rows` (reading the source rows the passes reach). Either span of passes may
// be empty. Uses the workspace's float slot `first`.
void boxCascadeBlur(ConstImageView source, BlurredSamples samples, RowRange rows,
                    std::span<const BoxPass> alongX, std::span<const BoxPass> alongY,
                    const BlurredRowSink& sink, FilterWorkspace& workspace);

// All four channels into destination's `rows` (same size, no overlap), rounded to 8 bits.
void boxCascadeBlur(ConstImageView source, ImageView destination, RowRange rows,
                    std::span<const BoxPass> alongX, std::span<const BoxPass> alongY,
                    FilterWorkspace& workspace);

// One plane into destination's `rows` (same size, no overlap), rounded to 8 bits.
void boxCascadeBlur(ConstPlaneView source, PlaneView destination, RowRange rows,
                    std::span<const BoxPass> alongX, std::span<const BoxPass> alongY,
                    FilterWorkspace& workspace);
void boxCascadeBlur(ConstPlaneView source, RowRange rows, std::span<const BoxPass> alongX,
                    std::span<const BoxPass> alongY, const BlurredRowSink& sink,
                    FilterWorkspace& workspace);

}  // namespace imaging::kernels
