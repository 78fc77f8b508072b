// CINoiseReduction with its defaults, noise level 0.02 and sharpness 0.40. Luma differences up to
// the noise level (0.02 × 255 ≈ 5 steps) count as noise, larger ones as edges:
//  - smoothing: each pixel becomes the mean of those pixels of its 3 × 3 square whose luma lies
//    within the noise level of its own, so grain averages away while the far side of an edge,
//    being further off, never bleeds in;
//  - sharpening: where a pixel's luma stands out from its 3 × 3 mean by more than the noise level
//    (an edge), 0.40 × that difference goes onto R, G and B alike, as luminance sharpening does.
// Alpha passes through.
//
// Luma is laid out like the pixels (one copy per channel) so that each output sample is the same
// sum over the same nine neighbours, and a row of them vectorises.
#include <algorithm>
#include <cmath>

#include "imaging/filters/EdgePadding.h"
#include "imaging/filters/FloatPixels.h"
#include "imaging/filters/HotLoop.h"
#include "imaging/filters/Kernels.h"
#include "imaging/filters/Luma.h"

namespace imaging::kernels {
namespace {

using Slot = FilterWorkspace::Slot;

constexpr double kNoiseLevel = 0.02;
constexpr float kSharpness = 0.40f;
constexpr float kNoiseSteps = static_cast<float>(kNoiseLevel * 255.0);
constexpr int kNearSteps = static_cast<int>(kNoiseSteps);  // luma comes in whole steps

// One output row. `pixel` and `level` point at the row's first pixel in the padded picture and in
// the padded luma layout, whose rows are `stride` samples apart.
VELORA_HOT_LOOP void filterRow(const std::uint8_t* __restrict pixel,
                               const std::uint8_t* __restrict level, std::ptrdiff_t stride,
                               std::uint8_t* __restrict out, int samples) {
    const std::uint8_t* __restrict pixelAbove = pixel - stride;
    const std::uint8_t* __restrict pixelBelow = pixel + stride;
    const std::uint8_t* __restrict levelAbove = level - stride;
    const std::uint8_t* __restrict levelBelow = level + stride;
    for (int i = 0; i < samples; ++i) {
        const int centre = level[i];
        int sum = 0;
        int count = 0;
        int levelSum = 0;
        const auto add = [&](const std::uint8_t* pixels, const std::uint8_t* levels, int at) {
            const int neighbourLevel = levels[at];
            const int difference = neighbourLevel - centre;
            const int near = (difference <= kNearSteps && difference >= -kNearSteps) ? 1 : 0;
            sum += near * pixels[at];
            count += near;
            levelSum += neighbourLevel;
        };
        add(pixelAbove, levelAbove, i - kBytesPerPixel);
        add(pixelAbove, levelAbove, i);
        add(pixelAbove, levelAbove, i + kBytesPerPixel);
        add(pixel, level, i - kBytesPerPixel);
        add(pixel, level, i);
        add(pixel, level, i + kBytesPerPixel);
        add(pixelBelow, levelBelow, i - kBytesPerPixel);
        add(pixelBelow, levelBelow, i);
        add(pixelBelow, levelBelow, i + kBytesPerPixel);
        const float smooth = static_cast<float>(sum) / static_cast<float>(count);
        const float detail = static_cast<float>(centre) - static_cast<float>(levelSum) / 9.0f;
        const float sharpness = std::fabs(detail) > kNoiseSteps ? kSharpness : 0.0f;
        out[i] = floatToSample(smooth + sharpness * detail);
    }
}

}  // namespace

void noiseReduction(ConstImageView source, ImageView destination, FilterWorkspace& workspace) {
    const ConstImageView padded = padWithEdgePixels(source, 1, workspace, Slot::first);
    const int paddedSamples = padded.width * kBytesPerPixel;
    std::uint8_t* levels = workspace
                               .bytes(Slot::second, static_cast<std::size_t>(paddedSamples) *
                                                        static_cast<std::size_t>(padded.height))
                               .data();
    for (int y = 0; y < padded.height; ++y) {
        const std::uint8_t* in = padded.row(y);
        std::uint8_t* out = levels + y * paddedSamples;
        for (int i = 0; i < paddedSamples; i += kBytesPerPixel) {
            const auto level = static_cast<std::uint8_t>(luma(in + i));
            std::fill_n(out + i, kBytesPerPixel, level);
        }
    }

    const int rowSamples = source.width * kBytesPerPixel;
    for (int y = 0; y < source.height; ++y) {
        const std::uint8_t* pixel = padded.row(y + 1) + kBytesPerPixel;
        const std::uint8_t* level = levels + (y + 1) * paddedSamples + kBytesPerPixel;
        std::uint8_t* out = destination.row(y);
        filterRow(pixel, level, paddedSamples, out, rowSamples);
        for (int i = 3; i < rowSamples; i += kBytesPerPixel) {
            out[i] = pixel[i];  // alpha
        }
    }
}

}  // namespace imaging::kernels
