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

namespace imaging::kernels {

struct BoxPass {
    int radius = 0;          // full weight over 2·radius + 1 pixels centred on the output pixel
    float endWeight = 0.0f;  // weight 0 .. 1 of the next pixel on either side, which lets a pass
                             // reach any variance between those of two whole boxes
};

// A plain box of `radius` pixels, any real radius >= 0: the whole pixels within it at full weight,
// the next one on either side at the fraction left over.
BoxPass boxOfRadius(double radius);

// Three passes whose combined kernel has variance sigma² (two equal plain boxes and a third with
// end weights making up the rest).
std::array<BoxPass, 3> gaussianPasses(double sigma);

// What is blurred: the four channels of each pixel, or its luma (in 1/256 steps) alone.
enum class BlurredSamples { rgba, luma };

// Receives the blurred picture piece by piece: row y, pixels [firstPixel, firstPixel + pixels),
// 4 or 1 float samples per pixel. Every pixel arrives exactly once.
using BlurredRowSink = std::function<void(int y, int firstPixel, int pixels, const float* samples)>;

// Either span of passes may be empty. Uses the workspace's float slot `first`.
void boxCascadeBlur(ConstImageView source, BlurredSamples samples, std::span<const BoxPass> alongX,
                    std::span<const BoxPass> alongY, const BlurredRowSink& sink,
                    FilterWorkspace& workspace);

// All four channels into destination (same size, no overlap), rounded to 8 bits.
void boxCascadeBlur(ConstImageView source, ImageView destination, std::span<const BoxPass> alongX,
                    std::span<const BoxPass> alongY, FilterWorkspace& workspace);

}  // namespace imaging::kernels
