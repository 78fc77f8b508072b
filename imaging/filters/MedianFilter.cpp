// CIMedianFilter: each channel of each pixel becomes the median of that channel over the 3 × 3
// square around it, which removes isolated specks (salt and pepper) while keeping edges.
//
// The median of nine comes from a sorting network: sort each column of three, then the median is
// the median of (largest of the three column minima, median of the column medians, smallest of
// the column maxima). Every step is a min or a max over whole rows of bytes, which the compiler
// turns into 16-lane vector instructions; a column's sort serves the three pixels beside it.
#include <algorithm>

#include "imaging/filters/EdgePadding.h"
#include "imaging/filters/HotLoop.h"
#include "imaging/filters/Kernels.h"

namespace imaging::kernels {
namespace {

using Slot = FilterWorkspace::Slot;

inline std::uint8_t medianOf3(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// Sorts each column of three samples (one from each row) into low ≤ middle ≤ high.
VELORA_HOT_LOOP void sortColumns(const std::uint8_t* __restrict above,
                                 const std::uint8_t* __restrict centre,
                                 const std::uint8_t* __restrict below, std::uint8_t* __restrict low,
                                 std::uint8_t* __restrict middle, std::uint8_t* __restrict high,
                                 int samples) {
    for (int i = 0; i < samples; ++i) {
        const std::uint8_t a = std::min(above[i], centre[i]);
        const std::uint8_t b = std::max(above[i], centre[i]);
        low[i] = std::min(a, below[i]);
        const std::uint8_t c = std::max(a, below[i]);
        middle[i] = std::min(b, c);
        high[i] = std::max(b, c);
    }
}

// Each sample's median from the sorted columns of its pixel and its two neighbours.
VELORA_HOT_LOOP void mergeColumns(const std::uint8_t* __restrict low,
                                  const std::uint8_t* __restrict middle,
                                  const std::uint8_t* __restrict high, std::uint8_t* __restrict out,
                                  int samples) {
    constexpr int left = 0;
    constexpr int here = kBytesPerPixel;
    constexpr int right = 2 * kBytesPerPixel;
    for (int i = 0; i < samples; ++i) {
        const std::uint8_t maxOfLows =
            std::max(std::max(low[i + left], low[i + here]), low[i + right]);
        const std::uint8_t minOfHighs =
            std::min(std::min(high[i + left], high[i + here]), high[i + right]);
        const std::uint8_t medianOfMiddles =
            medianOf3(middle[i + left], middle[i + here], middle[i + right]);
        out[i] = medianOf3(maxOfLows, medianOfMiddles, minOfHighs);
    }
}

}  // namespace

void medianFilter(ConstImageView source, ImageView destination, RowRange rows,
                  FilterWorkspace& workspace) {
    const ConstImageView padded = padWithEdgePixels(source, rows, 1, workspace, Slot::first);
    const int paddedRowBytes = padded.width * kBytesPerPixel;
    const int rowBytes = source.width * kBytesPerPixel;
    std::uint8_t* sorted =
        workspace.bytes(Slot::second, static_cast<std::size_t>(paddedRowBytes) * 3).data();
    std::uint8_t* low = sorted;
    std::uint8_t* middle = sorted + paddedRowBytes;
    std::uint8_t* high = sorted + 2 * paddedRowBytes;
    for (int y = rows.first; y < rows.end; ++y) {
        const int p = y - rows.first;  // the padded row above y
        sortColumns(padded.row(p), padded.row(p + 1), padded.row(p + 2), low, middle, high,
                    paddedRowBytes);
        mergeColumns(low, middle, high, destination.row(y), rowBytes);
    }
}

}  // namespace imaging::kernels
