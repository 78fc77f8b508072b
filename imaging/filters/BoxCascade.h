#pragma once
// Blur by a cascade of box passes: along x on every row, then along y on every column. Each pass
// costs the same whatever its radius (a running sum), and three passes come close to a Gaussian.
// The picture counts as extended without limit by repeating its edge pixels, exactly: every line
// is padded far enough that no pass ever sees its end, and the output is the picture's extent.
#include <array>
#include <cstddef>
#include <span>

#include "imaging/FilterWorkspace.h"
#include "imaging/Image.h"

namespace imaging::kernels {

struct BoxPass {
    int radius = 0;          // full weight over 2·radius + 1 pixels centred on the output pixel
    float endWeight = 0.0f;  // weight 0 .. 1 of the next pixel on either side, which lets a pass
                             // reach any variance between those of two whole boxes
};

// Three passes whose combined kernel has variance sigma² (two equal plain boxes and a third with
// end weights making up the rest).
std::array<BoxPass, 3> gaussianPasses(double sigma);

// A dense float picture: `channels` samples per pixel (1 or 4), rows packed.
struct FloatPlane {
    float* samples = nullptr;
    int width = 0;
    int height = 0;
    int channels = 0;

    float* row(int y) const { return samples + static_cast<std::ptrdiff_t>(y) * width * channels; }
};

// Blurs the plane in place. Either span of passes may be empty. Uses the workspace's float slots
// `second` and `third`.
void boxCascadeBlur(FloatPlane plane, std::span<const BoxPass> alongX,
                    std::span<const BoxPass> alongY, FilterWorkspace& workspace);

// The same on an RGBA picture, all four channels, into destination (same size, no overlap).
// Also uses float slot `first`.
void boxCascadeBlur(ConstImageView source, ImageView destination, std::span<const BoxPass> alongX,
                    std::span<const BoxPass> alongY, FilterWorkspace& workspace);

}  // namespace imaging::kernels
