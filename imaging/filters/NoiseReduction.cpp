// CINoiseReduction with its defaults, noise level 0.02 and sharpness 0.40. Luma differences up to
// the noise level (0.02 × 255 ≈ 5 steps) count as noise, larger ones as edges:
//  - smoothing: each pixel becomes the mean of those pixels of its 3 × 3 square whose luma lies
//    within the noise level of its own, so grain averages away while the far side of an edge,
//    being further off, never bleeds in;
//  - sharpening: where a pixel's luma stands out from its 3 × 3 mean by more than the noise level
//    (an edge), 0.40 × that difference goes onto R, G and B alike, as luminance sharpening does.
// Alpha passes through.
//
// Luma is laid out like the pixels (one copy per channel) so that every step runs over whole rows
// of samples, which the compiler vectorises.
#include <algorithm>
#include <cmath>

#include "imaging/filters/EdgePadding.h"
#include "imaging/filters/Kernels.h"
#include "imaging/filters/Luma.h"

namespace imaging::kernels {
namespace {

using Slot = FilterWorkspace::Slot;

constexpr double kNoiseLevel = 0.02;
constexpr float kSharpness = 0.40f;
constexpr float kNoiseSteps = static_cast<float>(kNoiseLevel * 255.0);
constexpr int kNearSteps = static_cast<int>(kNoiseSteps);  // luma comes in whole steps

}  // namespace

void noiseReduction(ConstImageView source, ImageView destination, FilterWorkspace& workspace) {
    const ConstImageView padded = padWithEdgePixels(source, 1, workspace, Slot::first);
    const int paddedSamples = padded.width * kBytesPerPixel;
    std::uint8_t* lumaPixels = workspace
                                   .bytes(Slot::second, static_cast<std::size_t>(paddedSamples) *
                                                            static_cast<std::size_t>(padded.height))
                                   .data();
    for (int y = 0; y < padded.height; ++y) {
        const std::uint8_t* in = padded.row(y);
        std::uint8_t* out = lumaPixels + y * paddedSamples;
        for (int i = 0; i < paddedSamples; i += kBytesPerPixel) {
            const auto level = static_cast<std::uint8_t>(luma(in + i));
            std::fill_n(out + i, kBytesPerPixel, level);
        }
    }

    const int rowSamples = source.width * kBytesPerPixel;
    const auto perRow = static_cast<std::size_t>(rowSamples);
    std::uint32_t* sums = workspace.words(Slot::first, perRow).data();
    std::uint32_t* counts = workspace.words(Slot::second, perRow).data();
    std::uint32_t* lumaSums = workspace.words(Slot::third, perRow).data();
    for (int y = 0; y < source.height; ++y) {
        const std::uint8_t* pixel = padded.row(y + 1) + kBytesPerPixel;
        const std::uint8_t* level = lumaPixels + (y + 1) * paddedSamples + kBytesPerPixel;
        std::fill_n(sums, perRow, 0u);
        std::fill_n(counts, perRow, 0u);
        std::fill_n(lumaSums, perRow, 0u);
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int offset = dy * paddedSamples + dx * kBytesPerPixel;
                const std::uint8_t* neighbour = pixel + offset;
                const std::uint8_t* neighbourLevel = level + offset;
                for (int i = 0; i < rowSamples; ++i) {
                    const int difference = neighbourLevel[i] - level[i];
                    const std::uint32_t near =
                        (difference <= kNearSteps && difference >= -kNearSteps) ? 1u : 0u;
                    sums[i] += near * neighbour[i];
                    counts[i] += near;
                    lumaSums[i] += neighbourLevel[i];
                }
            }
        }
        std::uint8_t* out = destination.row(y);
        for (int i = 0; i < rowSamples; ++i) {
            const float smooth = static_cast<float>(sums[i]) / static_cast<float>(counts[i]);
            const float detail =
                static_cast<float>(level[i]) - static_cast<float>(lumaSums[i]) / 9.0f;
            const float lift = std::fabs(detail) > kNoiseSteps ? kSharpness * detail : 0.0f;
            const float value = std::clamp(smooth + lift + 0.5f, 0.0f, 255.0f);
            out[i] = i % kBytesPerPixel == 3 ? pixel[i] : static_cast<std::uint8_t>(value);
        }
    }
}

}  // namespace imaging::kernels
