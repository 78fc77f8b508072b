// CISharpenLuminance with its defaults, sharpness 0.40 and radius 1.69: unsharp masking of luma
// alone. The detail is a pixel's luma minus the luma around it, blurred by a Gaussian of standard
// deviation 1.69 px; 0.40 × detail goes onto R, G and B alike, which moves luma by exactly that
// and leaves the differences between the channels — the colour — as they were.
#include <algorithm>

#include "imaging/filters/BoxCascade.h"
#include "imaging/filters/Kernels.h"
#include "imaging/filters/Luma.h"

namespace imaging::kernels {
namespace {

constexpr float kSharpness = 0.40f;
constexpr double kRadius = 1.69;

}  // namespace

void sharpenLuminance(ConstImageView source, ImageView destination, FilterWorkspace& workspace) {
    static const std::array<BoxPass, 3> passes = gaussianPasses(kRadius);
    const int width = source.width;
    const FloatPlane around{
        workspace
            .floats(FilterWorkspace::Slot::first,
                    static_cast<std::size_t>(width) * static_cast<std::size_t>(source.height))
            .data(),
        width, source.height, 1};
    for (int y = 0; y < source.height; ++y) {
        const std::uint8_t* in = source.row(y);
        float* luma = around.row(y);
        for (int x = 0; x < width; ++x) {
            luma[x] = static_cast<float>(luma256(in + x * kBytesPerPixel));
        }
    }
    boxCascadeBlur(around, passes, passes, workspace);

    constexpr float kPerLuma256 = kSharpness / 256.0f;
    for (int y = 0; y < source.height; ++y) {
        const std::uint8_t* in = source.row(y);
        const float* blurred = around.row(y);
        std::uint8_t* out = destination.row(y);
        for (int x = 0; x < width; ++x) {
            const int i = x * kBytesPerPixel;
            const float lift =
                (static_cast<float>(luma256(in + i)) - blurred[x]) * kPerLuma256 + 256.5f;
            for (int c = 0; c < 3; ++c) {
                // The 256.5 offset (taken off again) rounds to nearest without a floor for values
                // below zero.
                const int value = static_cast<int>(static_cast<float>(in[i + c]) + lift) - 256;
                out[i + c] = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
            }
            out[i + 3] = in[i + 3];
        }
    }
}

}  // namespace imaging::kernels
