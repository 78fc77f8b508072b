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
//
// On the planes of a 4:2:0 picture the same happens at each plane's own size: luma smoothed and
// sharpened by its own levels, each chroma sample smoothed over its 3 × 3 square (weighted as
// the pixels it stands for would be) where the luma at its neighbours' places is near the luma at
// its own.
#include <algorithm>
#include <cmath>

#include "imaging/filters/EdgePadding.h"
#include "imaging/filters/FloatPixels.h"
#include "imaging/filters/HotLoop.h"
#include "imaging/filters/Kernels.h"
#include "imaging/filters/Luma.h"
#include "imaging/filters/PlaneKernels.h"

namespace imaging::kernels {
namespace {

using Slot = FilterWorkspace::Slot;

constexpr double kNoiseLevel = 0.02;
constexpr float kSharpness = 0.40f;
constexpr float kNoiseSteps = static_cast<float>(kNoiseLevel * 255.0);
constexpr int kNearSteps = static_cast<int>(kNoiseSteps);  // luma comes in whole steps

// One output row: the shared body of the row filters below. `pixel` and `level` point at the
// row's first sample in the padded samples and in the padded levels (luma) laid out alike, whose
// rows are `stride` samples apart; neighbouring pixels are `Step` samples apart.
// How much each neighbour of the 3 × 3 square counts in the smoothing, by its place: the centre,
// the four beside it, the four at the corners.
struct SquareWeights {
    int centre;
    int side;
    int corner;
};
constexpr SquareWeights kEven{1, 1, 1};
// A chroma sample stands for 2 × 2 pixels: smoothing those pixels over their 3 × 3 squares and
// averaging them again weighs its own place 4 × 4, a side 4 × 1 and a corner 1 × 1.
constexpr SquareWeights kChromaWeights{16, 4, 1};

template <int Step, bool Sharpens, SquareWeights Weights = kEven>
[[gnu::always_inline]] inline void filterRowOf(const std::uint8_t* __restrict pixel,
                                               const std::uint8_t* __restrict level,
                                               std::ptrdiff_t stride, std::uint8_t* __restrict out,
                                               int samples, int nearSteps, float noiseSteps) {
    const std::uint8_t* __restrict pixelAbove = pixel - stride;
    const std::uint8_t* __restrict pixelBelow = pixel + stride;
    const std::uint8_t* __restrict levelAbove = level - stride;
    const std::uint8_t* __restrict levelBelow = level + stride;
    for (int i = 0; i < samples; ++i) {
        const int centre = level[i];
        int sum = 0;
        int count = 0;
        int levelSum = 0;
        const auto add = [&](const std::uint8_t* pixels, const std::uint8_t* levels, int at,
                             int weight) {
            const int neighbourLevel = levels[at];
            const int difference = neighbourLevel - centre;
            const int near = (difference <= nearSteps && difference >= -nearSteps) ? weight : 0;
            sum += near * pixels[at];
            count += near;
            levelSum += neighbourLevel;
        };
        add(pixelAbove, levelAbove, i - Step, Weights.corner);
        add(pixelAbove, levelAbove, i, Weights.side);
        add(pixelAbove, levelAbove, i + Step, Weights.corner);
        add(pixel, level, i - Step, Weights.side);
        add(pixel, level, i, Weights.centre);
        add(pixel, level, i + Step, Weights.side);
        add(pixelBelow, levelBelow, i - Step, Weights.corner);
        add(pixelBelow, levelBelow, i, Weights.side);
        add(pixelBelow, levelBelow, i + Step, Weights.corner);
        const float smooth = static_cast<float>(sum) / static_cast<float>(count);
        if constexpr (Sharpens) {
            const float detail = static_cast<float>(centre) - static_cast<float>(levelSum) / 9.0f;
            const float sharpness = std::fabs(detail) > noiseSteps ? kSharpness : 0.0f;
            out[i] = floatToSample(smooth + sharpness * detail);
        } else {
            out[i] = floatToSample(smooth);
        }
    }
}

VELORA_HOT_LOOP void filterRgbaRow(const std::uint8_t* pixel, const std::uint8_t* level,
                                   std::ptrdiff_t stride, std::uint8_t* out, int samples) {
    filterRowOf<kBytesPerPixel, true>(pixel, level, stride, out, samples, kNearSteps, kNoiseSteps);
}

// A luma row: the samples are their own levels.
VELORA_HOT_LOOP void filterLumaRow(const std::uint8_t* luma, std::ptrdiff_t stride,
                                   std::uint8_t* out, int samples, int nearSteps,
                                   float noiseSteps) {
    filterRowOf<1, true>(luma, luma, stride, out, samples, nearSteps, noiseSteps);
}

// A chroma row: smoothed where the luma at its place is near, never sharpened (sharpening lifts
// R, G and B alike, which leaves the chroma as it is).
VELORA_HOT_LOOP void filterChromaRow(const std::uint8_t* chroma, const std::uint8_t* level,
                                     std::ptrdiff_t stride, std::uint8_t* out, int samples,
                                     int nearSteps) {
    filterRowOf<1, false, kChromaWeights>(chroma, level, stride, out, samples, nearSteps, 0.0f);
}

// The luma at each chroma sample's place (the mean of the 2 × 2 luma samples it covers), padded
// like `chroma`, the chroma's padded band for `rows`; in the bytes slot `second`.
const std::uint8_t* lumaAtChroma(ConstPlaneView luma, ConstPlaneView chroma, ConstPlaneView padded,
                                 RowRange rows, FilterWorkspace& workspace) {
    const auto stride = static_cast<std::size_t>(padded.width);
    std::uint8_t* levels =
        workspace.bytes(Slot::second, stride * static_cast<std::size_t>(padded.height)).data();
    for (int p = 0; p < padded.height; ++p) {
        const int y = std::clamp(rows.first + p - 1, 0, chroma.height - 1);
        const std::uint8_t* top = luma.row(2 * y);
        const std::uint8_t* bottom = luma.row(std::min(2 * y + 1, luma.height - 1));
        std::uint8_t* out = levels + static_cast<std::size_t>(p) * stride;
        for (int x = 0; x < chroma.width; ++x) {
            const int left = 2 * x;
            const int right = std::min(2 * x + 1, luma.width - 1);
            out[x + 1] = static_cast<std::uint8_t>(
                (top[left] + top[right] + bottom[left] + bottom[right] + 2) >> 2);
        }
        out[0] = out[1];
        out[chroma.width + 1] = out[chroma.width];
    }
    return levels;
}

}  // namespace

void noiseReduction(ConstImageView source, ImageView destination, RowRange rows,
                    FilterWorkspace& workspace) {
    const ConstImageView padded = padWithEdgePixels(source, rows, 1, workspace, Slot::first);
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
    for (int y = rows.first; y < rows.end; ++y) {
        const int p = y - rows.first + 1;  // y's row in the padded band
        const std::uint8_t* pixel = padded.row(p) + kBytesPerPixel;
        const std::uint8_t* level = levels + p * paddedSamples + kBytesPerPixel;
        std::uint8_t* out = destination.row(y);
        filterRgbaRow(pixel, level, paddedSamples, out, rowSamples);
        for (int i = 3; i < rowSamples; i += kBytesPerPixel) {
            out[i] = pixel[i];  // alpha
        }
    }
}

void noiseReductionPlanes(const ConstPlanes420& source, const Planes420& destination, int plane,
                          RowRange rows, FilterWorkspace& workspace) {
    // The noise level on the picture's own luma scale.
    const float noiseSteps =
        static_cast<float>(kNoiseLevel * (source.range == SampleRange::full ? 255.0 : 219.0));
    const int nearSteps = static_cast<int>(noiseSteps);
    const ConstPlaneView in = source.planes[static_cast<std::size_t>(plane)];
    const PlaneView out = destination.planes[static_cast<std::size_t>(plane)];
    const ConstPlaneView padded = padWithEdgeSamples(in, rows, 1, workspace, Slot::first);
    const std::uint8_t* levels =
        plane == kLumaPlane ? padded.samples
                            : lumaAtChroma(source.planes[kLumaPlane], in, padded, rows, workspace);
    for (int y = rows.first; y < rows.end; ++y) {
        const std::ptrdiff_t start = (y - rows.first + 1) * padded.strideBytes + 1;
        if (plane == kLumaPlane) {
            filterLumaRow(padded.samples + start, padded.strideBytes, out.row(y), in.width,
                          nearSteps, noiseSteps);
        } else {
            filterChromaRow(padded.samples + start, levels + start, padded.strideBytes, out.row(y),
                            in.width, nearSteps);
        }
    }
}

}  // namespace imaging::kernels
