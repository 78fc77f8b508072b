// CISharpenLuminance with its defaults, sharpness 0.40 and radius 1.69: unsharp masking of luma
// alone. The detail is a pixel's luma minus the luma around it, blurred by a Gaussian of standard
// deviation 1.69 px; 0.40 × detail goes onto R, G and B alike, which moves luma by exactly that
// and leaves the differences between the channels — the colour — as they were. On an RGBA
// picture at pixel scale s the deviation is 1.69·s px.
//
// On a 4:2:0 picture the same happens to the Y plane, and the chroma planes are left as they are.
//
// Every step is a loop over a run of pixels (their luma, each pixel's lift repeated for its four
// samples, the samples lifted), which the compiler vectorises.
#include <algorithm>

#include "imaging/filters/BoxCascade.h"
#include "imaging/filters/FloatPixels.h"
#include "imaging/filters/HotLoop.h"
#include "imaging/filters/Kernels.h"
#include "imaging/filters/Luma.h"
#include "imaging/filters/PlaneKernels.h"

namespace imaging::kernels {
namespace {

using Slot = FilterWorkspace::Slot;

constexpr float kSharpness = 0.40f;
constexpr double kRadius = 1.69;

// Each pixel's lift in sample steps, once per sample.
VELORA_HOT_LOOP void liftsOfPixels(const float* __restrict luma, const float* __restrict blurred,
                                   float* __restrict lifts, int pixels) {
    constexpr float kPerLuma256 = kSharpness / 256.0f;
    for (int x = 0; x < pixels; ++x) {
        const float lift = (luma[x] - blurred[x]) * kPerLuma256;
        for (int c = 0; c < kBytesPerPixel; ++c) {
            lifts[x * kBytesPerPixel + c] = lift;
        }
    }
}

// out = in + lift on R, G and B, rounded and clamped; alpha as it was.
VELORA_HOT_LOOP void liftSamples(const std::uint8_t* __restrict in, const float* __restrict lifts,
                                 std::uint8_t* __restrict out, int samples) {
    for (int i = 0; i < samples; ++i) {
        out[i] = floatToSample(static_cast<float>(in[i]) + lifts[i]);
    }
    for (int i = 3; i < samples; i += kBytesPerPixel) {
        out[i] = in[i];
    }
}

// out = luma + sharpness × (luma − blurred luma), rounded and clamped.
VELORA_HOT_LOOP void sharpenLumaSamples(const std::uint8_t* __restrict in,
                                        const float* __restrict blurred,
                                        std::uint8_t* __restrict out, int samples) {
    for (int i = 0; i < samples; ++i) {
        const float level = static_cast<float>(in[i]);
        out[i] = floatToSample(level + (level - blurred[i]) * kSharpness);
    }
}

}  // namespace

void sharpenLuminance(ConstImageView source, ImageView destination, RowRange rows,
                      FilterWorkspace& workspace, double pixelScale) {
    const std::array<BoxPass, 3> passes = gaussianPasses(kRadius * pixelScale);
    const auto width = static_cast<std::size_t>(source.width);
    float* luma = workspace.floats(Slot::second, width).data();
    float* lifts = workspace.floats(Slot::third, width * kBytesPerPixel).data();
    boxCascadeBlur(
        source, BlurredSamples::luma, rows, passes, passes,
        [&](int y, int firstPixel, int pixels, const float* blurred) {
            const std::uint8_t* in = source.row(y) + firstPixel * kBytesPerPixel;
            lumaOfPixels(in, luma, pixels);
            liftsOfPixels(luma, blurred, lifts, pixels);
            liftSamples(in, lifts, destination.row(y) + firstPixel * kBytesPerPixel,
                        pixels * kBytesPerPixel);
        },
        workspace);
}

void sharpenLuminancePlanes(const ConstPlanes420& source, const Planes420& destination, int plane,
                            RowRange rows, FilterWorkspace& workspace) {
    const auto p = static_cast<std::size_t>(plane);
    if (plane != kLumaPlane) {
        copySamples(source.planes[p], destination.planes[p], rows);
        return;
    }
    static const std::array<BoxPass, 3> passes = gaussianPasses(kRadius);
    const ConstPlaneView in = source.planes[p];
    const PlaneView out = destination.planes[p];
    boxCascadeBlur(
        in, rows, passes, passes,
        [&](int y, int firstPixel, int pixels, const float* blurred) {
            sharpenLumaSamples(in.row(y) + firstPixel, blurred, out.row(y) + firstPixel, pixels);
        },
        workspace);
}

}  // namespace imaging::kernels
