// CIDiscBlur with its default radius 8: the mean over the disc of radius 8 around each pixel (the
// 197 pixels whose offsets dx, dy have dx² + dy² ≤ 64), as a lens out of focus would give. At
// pixel scale s the radius is 8·s.
//
// The disc is a stack of 17 row segments (fewer at smaller scales). Every row of the (edge-padded)
// picture gets running totals from its left end, so each segment's sum is one subtraction; a pixel
// costs 17 of them per channel whatever the radius, in integers, so flat areas stay exactly flat.
// Only the 17 rows of running totals the current output row needs are kept, in a ring.
//
// The totals are kept modulo 2¹⁶: a segment's sum (at most 17 × 255) and a disc's (at most
// 197 × 255) both fit in 16 bits, so differences of wrapped totals are still exact, and 16-bit
// lanes let the vector units take eight samples at a time.
//
// On the planes of a 4:2:0 picture each plane is blurred alone (the mean is linear, so Y, Cb and
// Cr blurred are R, G and B blurred): luma with the full disc, chroma at half size with the disc
// of half the radius, which covers the same part of the picture.
#include <algorithm>
#include <array>
#include <cmath>

#include "imaging/filters/EdgePadding.h"
#include "imaging/filters/HotLoop.h"
#include "imaging/filters/Kernels.h"
#include "imaging/filters/PlaneKernels.h"

namespace imaging::kernels {
namespace {

using Slot = FilterWorkspace::Slot;

constexpr double kRadius = 8;
// At most the default disc: its sums fit the 16-bit totals.
constexpr int kMaxRows = 2 * static_cast<int>(kRadius) + 1;

struct Disc {
    int radius = 0;                         // whole rows above and below the centre
    std::array<int, kMaxRows> halfWidth{};  // of the segment at dy = index − radius
    int area = 0;
    int rows() const { return 2 * radius + 1; }
};

Disc disc(double radius) {
    Disc d;
    d.radius = static_cast<int>(std::floor(radius));
    for (int dy = -d.radius; dy <= d.radius; ++dy) {
        const int half = static_cast<int>(std::floor(std::sqrt(radius * radius - dy * dy)));
        d.halfWidth[static_cast<std::size_t>(dy + d.radius)] = half;
        d.area += 2 * half + 1;
    }
    return d;
}

// With n channels: totals[n·(q + 1) + c] = sum of channel c over pixels 0 .. q of the row
// (mod 2¹⁶); totals[c] = 0.
VELORA_HOT_LOOP void runningTotals(const std::uint8_t* __restrict row, int samples, int channels,
                                   std::uint16_t* __restrict totals) {
    if (channels == 1) {
        // One chain of sums: it stays in a register (read back from memory, each sum would wait
        // for the store before it).
        std::uint16_t sum = 0;
        totals[0] = 0;
        for (int i = 0; i < samples; ++i) {
            sum = static_cast<std::uint16_t>(sum + row[i]);
            totals[i + 1] = sum;
        }
        return;
    }
    for (int c = 0; c < channels; ++c) {
        totals[c] = 0;
    }
    for (int i = 0; i < samples; ++i) {
        totals[i + channels] = static_cast<std::uint16_t>(totals[i] + row[i]);
    }
}

VELORA_HOT_LOOP void addSegments(const std::uint16_t* __restrict end,
                                 const std::uint16_t* __restrict start,
                                 std::uint16_t* __restrict sums, int samples) {
    for (int i = 0; i < samples; ++i) {
        sums[i] = static_cast<std::uint16_t>(sums[i] + end[i] - start[i]);
    }
}

VELORA_HOT_LOOP void means(const std::uint16_t* __restrict sums, std::uint8_t* __restrict out,
                           float perPixel, int samples) {
    for (int i = 0; i < samples; ++i) {
        out[i] = static_cast<std::uint8_t>(static_cast<float>(sums[i]) * perPixel + 0.5f);
    }
}

// Rows of pixels of `channels` samples each, as the disc blur reads and writes them.
struct SampleRows {
    const std::uint8_t* first = nullptr;
    std::ptrdiff_t stride = 0;
    int width = 0;  // pixels
};

// Blurs output rows 0 .. `count` − 1, whose discs cover rows 0 .. count + 2·radius − 1 of
// `padded` (the source with `radius` edge pixels on every side), into `out`.
void blurRows(const Disc& shape, SampleRows padded, std::uint8_t* out, std::ptrdiff_t outStride,
              int width, int channels, int count, FilterWorkspace& workspace) {
    const int radius = shape.radius;
    const int discRows = shape.rows();
    const int paddedSamples = padded.width * channels;
    const int totalsPerRow = paddedSamples + channels;
    const int rowSamples = width * channels;
    std::uint16_t* ring =
        workspace.halfwords(Slot::first, static_cast<std::size_t>(totalsPerRow) * discRows).data();
    std::uint16_t* sums =
        workspace.halfwords(Slot::second, static_cast<std::size_t>(rowSamples)).data();
    const auto totalsOf = [&](int paddedRow) {
        return ring + (paddedRow % discRows) * totalsPerRow;
    };
    const auto paddedRowAt = [&](int paddedRow) {
        return padded.first + paddedRow * padded.stride;
    };

    for (int paddedRow = 0; paddedRow < discRows - 1; ++paddedRow) {
        runningTotals(paddedRowAt(paddedRow), paddedSamples, channels, totalsOf(paddedRow));
    }
    const float perPixel = 1.0f / static_cast<float>(shape.area);
    for (int p = 0; p < count; ++p) {
        // Output row p covers padded rows p .. p + 2·radius; the last one is new.
        runningTotals(paddedRowAt(p + discRows - 1), paddedSamples, channels,
                      totalsOf(p + discRows - 1));
        std::fill_n(sums, rowSamples, std::uint16_t{0});
        for (int k = 0; k < discRows; ++k) {
            const int half = shape.halfWidth[static_cast<std::size_t>(k)];
            const std::uint16_t* totals = totalsOf(p + k);
            // Pixel x's segment spans padded pixels x + radius − half .. x + radius + half.
            addSegments(totals + (radius + half + 1) * channels,
                        totals + (radius - half) * channels, sums, rowSamples);
        }
        means(sums, out + p * outStride, perPixel, rowSamples);
    }
}

}  // namespace

void discBlur(ConstImageView source, ImageView destination, RowRange rows,
              FilterWorkspace& workspace, double pixelScale) {
    const Disc shape = disc(kRadius * std::min(pixelScale, 1.0));
    const ConstImageView padded =
        padWithEdgePixels(source, rows, shape.radius, workspace, Slot::first);
    blurRows(shape, {padded.pixels, padded.strideBytes, padded.width}, destination.row(rows.first),
             destination.strideBytes, source.width, kBytesPerPixel, rows.count(), workspace);
}

void discBlurPlanes(const ConstPlanes420& source, const Planes420& destination, int plane,
                    RowRange rows, FilterWorkspace& workspace) {
    const Disc shape = disc(plane == kLumaPlane ? kRadius : kRadius / 2);
    const auto index = static_cast<std::size_t>(plane);
    const ConstPlaneView padded =
        padWithEdgeSamples(source.planes[index], rows, shape.radius, workspace, Slot::first);
    const PlaneView out = destination.planes[index];
    blurRows(shape, {padded.samples, padded.strideBytes, padded.width}, out.row(rows.first),
             out.strideBytes, out.width, 1, rows.count(), workspace);
}

}  // namespace imaging::kernels
