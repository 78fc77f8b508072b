// CIDiscBlur with its default radius 8: the mean over the disc of radius 8 around each pixel (the
// 197 pixels whose offsets dx, dy have dx² + dy² ≤ 64), as a lens out of focus would give.
//
// The disc is a stack of 17 row segments. Every row of the (edge-padded) picture gets running
// totals from its left end, so each segment's sum is one subtraction; a pixel costs 17 of them
// per channel whatever the radius, in integers, so flat areas stay exactly flat. Only the 17 rows
// of running totals the current output row needs are kept, in a ring.
#include <array>
#include <cmath>

#include "imaging/filters/EdgePadding.h"
#include "imaging/filters/Kernels.h"

namespace imaging::kernels {
namespace {

using Slot = FilterWorkspace::Slot;

constexpr int kRadius = 8;
constexpr int kRows = 2 * kRadius + 1;

struct Disc {
    std::array<int, kRows> halfWidth{};  // of the segment at dy = index − kRadius
    int area = 0;
};

Disc disc() {
    Disc d;
    for (int dy = -kRadius; dy <= kRadius; ++dy) {
        const int half =
            static_cast<int>(std::floor(std::sqrt(double(kRadius * kRadius - dy * dy))));
        d.halfWidth[static_cast<std::size_t>(dy + kRadius)] = half;
        d.area += 2 * half + 1;
    }
    return d;
}

// totals[4·(q + 1) + c] = sum of channel c over pixels 0 .. q of the row; totals[c] = 0.
void runningTotals(const std::uint8_t* row, int samples, std::uint32_t* totals) {
    for (int c = 0; c < kBytesPerPixel; ++c) {
        totals[c] = 0;
    }
    for (int i = 0; i < samples; ++i) {
        totals[i + kBytesPerPixel] = totals[i] + row[i];
    }
}

}  // namespace

void discBlur(ConstImageView source, ImageView destination, FilterWorkspace& workspace) {
    static const Disc shape = disc();
    const ConstImageView padded = padWithEdgePixels(source, kRadius, workspace, Slot::first);
    const int paddedSamples = padded.width * kBytesPerPixel;
    const int totalsPerRow = paddedSamples + kBytesPerPixel;
    const int rowSamples = source.width * kBytesPerPixel;
    std::uint32_t* ring =
        workspace.words(Slot::first, static_cast<std::size_t>(totalsPerRow) * kRows).data();
    std::uint32_t* sums =
        workspace.words(Slot::second, static_cast<std::size_t>(rowSamples)).data();
    const auto totalsOf = [&](int paddedRow) { return ring + (paddedRow % kRows) * totalsPerRow; };

    for (int paddedRow = 0; paddedRow < kRows - 1; ++paddedRow) {
        runningTotals(padded.row(paddedRow), paddedSamples, totalsOf(paddedRow));
    }
    const float perPixel = 1.0f / static_cast<float>(shape.area);
    for (int y = 0; y < source.height; ++y) {
        // Output row y covers padded rows y .. y + 2·radius; the last one is new.
        runningTotals(padded.row(y + kRows - 1), paddedSamples, totalsOf(y + kRows - 1));
        for (int i = 0; i < rowSamples; ++i) {
            sums[i] = 0;
        }
        for (int k = 0; k < kRows; ++k) {
            const int half = shape.halfWidth[static_cast<std::size_t>(k)];
            const std::uint32_t* totals = totalsOf(y + k);
            // Pixel x's segment spans padded pixels x + radius − half .. x + radius + half.
            const std::uint32_t* end = totals + (kRadius + half + 1) * kBytesPerPixel;
            const std::uint32_t* start = totals + (kRadius - half) * kBytesPerPixel;
            for (int i = 0; i < rowSamples; ++i) {
                sums[i] += end[i] - start[i];
            }
        }
        std::uint8_t* out = destination.row(y);
        for (int i = 0; i < rowSamples; ++i) {
            out[i] = static_cast<std::uint8_t>(static_cast<float>(sums[i]) * perPixel + 0.5f);
        }
    }
}

}  // namespace imaging::kernels
