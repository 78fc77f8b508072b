// CISharpenLuminance with its defaults, sharpness 0.40 and radius 1.69: unsharp masking of luma
// alone. The detail is a pixel's luma minus the luma of a Gaussian blur of standard deviation
// 1.69 px around it; 0.40 × detail goes onto R, G and B alike, which moves luma by exactly that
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
    // Luma is a weighted sum, so the luma of the blurred picture is the blur of the luma.
    const std::ptrdiff_t stride = std::ptrdiff_t{source.width} * kBytesPerPixel;
    std::uint8_t* blurredPixels =
        workspace
            .bytes(FilterWorkspace::Slot::first, static_cast<std::size_t>(stride * source.height))
            .data();
    const ImageView blurred{blurredPixels, source.width, source.height, stride};
    boxCascadeBlur(source, blurred, passes, passes, workspace);

    constexpr float kPerLuma256 = kSharpness / 256.0f;
    for (int y = 0; y < source.height; ++y) {
        const std::uint8_t* in = source.row(y);
        const std::uint8_t* around = blurred.row(y);
        std::uint8_t* out = destination.row(y);
        for (int x = 0; x < source.width; ++x) {
            const int i = x * kBytesPerPixel;
            const float lift =
                static_cast<float>(luma256(in + i) - luma256(around + i)) * kPerLuma256;
            for (int c = 0; c < 3; ++c) {
                // +256.5 then −256 rounds to nearest without a floor for negative values.
                const int value =
                    static_cast<int>(static_cast<float>(in[i + c]) + lift + 256.5f) - 256;
                out[i + c] = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
            }
            out[i + 3] = in[i + 3];
        }
    }
}

}  // namespace imaging::kernels
