#include "imaging/filters/HalfSizeGaussian.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "imaging/filters/BoxCascade.h"
#include "imaging/filters/FloatPixels.h"
#include "imaging/filters/HotLoop.h"

// Geometry: full sample x covers [x, x + 1), half sample i covers [2i, 2i + 2). Bringing down
// weighs full samples 2i − 1 … 2i + 2 by 1, 3, 3, 1 (variance 0.75 full pixels²); bringing up
// puts full sample 2i at ¾ of half sample i and ¼ of i − 1, and 2i + 1 at ¾ of i and ¼ of i + 1
// (variance 0.75 too). So the cascade at half size blurs by (sigma² − 1.5) / 4 half pixels².

namespace imaging::kernels {
namespace {

using Slot = FilterWorkspace::Slot;

int halfOf(int size) {
    return (size + 1) / 2;
}

// The half sample row `j` (all columns) of the full rows around it, into `out`.
VELORA_HOT_LOOP void bringDownRow(ConstPlaneView source, int j, std::uint16_t* __restrict columns,
                                  std::uint8_t* __restrict out) {
    const auto rowAt = [&](int y) { return source.row(std::clamp(y, 0, source.height - 1)); };
    const std::uint8_t* __restrict a = rowAt(2 * j - 1);
    const std::uint8_t* __restrict b = rowAt(2 * j);
    const std::uint8_t* __restrict c = rowAt(2 * j + 1);
    const std::uint8_t* __restrict d = rowAt(2 * j + 2);
    const int width = source.width;
    // Column sums (at most 8 × 255), with the edge column repeated once on either side.
    std::uint16_t* __restrict sums = columns + 1;
    for (int x = 0; x < width; ++x) {
        sums[x] = static_cast<std::uint16_t>(a[x] + 3 * (b[x] + c[x]) + d[x]);
    }
    sums[-1] = sums[0];
    sums[width] = sums[width - 1];
    sums[width + 1] = sums[width - 1];
    const int half = halfOf(width);
    for (int i = 0; i < half; ++i) {
        const int total = sums[2 * i - 1] + 3 * (sums[2 * i] + sums[2 * i + 1]) + sums[2 * i + 2];
        out[i] = static_cast<std::uint8_t>((total + 32) >> 6);
    }
}

// Full row `out` (`width` floats) from a half row `half` (halfWidth floats): linear in x.
VELORA_HOT_LOOP void bringUpRow(const float* __restrict half, int halfWidth, float* __restrict out,
                                int width) {
    // The ends, where a neighbour is the edge sample itself.
    out[0] = half[0];
    const int last = halfWidth - 1;
    if (2 * last + 1 < width) {
        out[2 * last + 1] = half[last];
    }
    if (last > 0) {
        out[1] = 0.75f * half[0] + 0.25f * half[1];
        out[2 * last] = 0.25f * half[last - 1] + 0.75f * half[last];
    }
    for (int i = 1; i < last; ++i) {
        out[2 * i] = 0.25f * half[i - 1] + 0.75f * half[i];
        out[2 * i + 1] = 0.75f * half[i] + 0.25f * half[i + 1];
    }
}

VELORA_HOT_LOOP void mixRows(const float* __restrict a, float wa, const float* __restrict b,
                             float wb, float* __restrict out, int count) {
    for (int k = 0; k < count; ++k) {
        out[k] = wa * a[k] + wb * b[k];
    }
}

int reachOf(const std::array<BoxPass, 3>& passes) {
    int reach = 0;
    for (const BoxPass& pass : passes) {
        reach += pass.radius + 1;
    }
    return reach;
}

}  // namespace

void halfSizeGaussianBlur(ConstPlaneView source, PlaneView destination, RowRange rows, double sigma,
                          FilterWorkspace& workspace) {
    if (source.width <= 0 || source.height <= 0 || rows.count() <= 0) {
        return;
    }
    if (std::min(source.width, source.height) < 4.0 * sigma) {
        // Mostly border, where the two ways of repeating the edge part most: at its own size.
        const std::array<BoxPass, 3> own = gaussianPasses(sigma);
        boxCascadeBlur(source, destination, rows, own, own, workspace);
        return;
    }
    const std::array<BoxPass, 3> passes = gaussianPasses(std::sqrt((sigma * sigma - 1.5) / 4.0));
    const int halfWidth = halfOf(source.width);
    const int halfHeight = halfOf(source.height);
    const auto clampHalf = [&](int j) { return std::clamp(j, 0, halfHeight - 1); };
    // The half rows the output rows are made from (the row above the first one's, to the row
    // below the last one's) and, around them, those the cascade reads.
    const auto below = [](int y) { return (y - 1) >> 1; };  // the half row at or above y's centre
    const int needFirst = clampHalf(below(rows.first));
    const int needEnd = clampHalf(below(rows.end - 1) + 1) + 1;
    const int reach = reachOf(passes);
    const int regionFirst = std::max(0, needFirst - reach);
    const int regionEnd = std::min(halfHeight, needEnd + reach);

    const auto regionRows = static_cast<std::size_t>(regionEnd - regionFirst);
    const auto needRows = static_cast<std::size_t>(needEnd - needFirst);
    const auto stride = static_cast<std::size_t>(halfWidth);
    std::uint8_t* small = workspace.bytes(Slot::second, regionRows * stride).data();
    const auto width = static_cast<std::size_t>(source.width);
    float* floats = workspace.floats(Slot::second, (needRows + 1) * stride + 2 * width + 3).data();
    float* blurred = floats;
    float* mixed = floats + needRows * stride;
    float* wide = mixed + stride;
    auto* columns = reinterpret_cast<std::uint16_t*>(wide + width);
    static_assert(sizeof(float) >= sizeof(std::uint16_t));

    for (int j = regionFirst; j < regionEnd; ++j) {
        bringDownRow(source, j, columns,
                     small + static_cast<std::size_t>(j - regionFirst) * stride);
    }
    // The cascade over the region alone: it reads `reach` rows beyond the rows it gives, which
    // the region holds wherever the plane goes on, so the rows are the whole plane's.
    const ConstPlaneView region(small, halfWidth, regionEnd - regionFirst,
                                static_cast<std::ptrdiff_t>(stride));
    boxCascadeBlur(
        region, RowRange{needFirst - regionFirst, needEnd - regionFirst}, passes, passes,
        [&](int y, int firstPixel, int pixels, const float* samples) {
            const int row = y + regionFirst - needFirst;
            std::memcpy(blurred + static_cast<std::size_t>(row) * stride + firstPixel, samples,
                        sizeof(float) * static_cast<std::size_t>(pixels));
        },
        workspace);

    for (int y = rows.first; y < rows.end; ++y) {
        // Even rows lie ¾ on the half row at y / 2, odd rows ¾ on the one at (y − 1) / 2.
        const bool even = (y & 1) == 0;
        const int upper = clampHalf(below(y));
        const int lower = clampHalf(below(y) + 1);
        const float* a = blurred + static_cast<std::size_t>(upper - needFirst) * stride;
        const float* b = blurred + static_cast<std::size_t>(lower - needFirst) * stride;
        mixRows(a, even ? 0.25f : 0.75f, b, even ? 0.75f : 0.25f, mixed, halfWidth);
        bringUpRow(mixed, halfWidth, wide, source.width);
        floatsToSamples(wide, destination.row(y), source.width);
    }
}

}  // namespace imaging::kernels
