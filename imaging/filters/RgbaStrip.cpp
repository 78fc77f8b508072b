/*
 * Takes a picture held as separate luma and chroma planes through an RGBA filter and back, one
 * chroma row at a time. For each row it works out the chroma terms, builds two RGBA rows from them
 * and the luma, lets the filter change those rows in place, then writes luma and chroma from the
 * result. Both public entry points share this path and differ only in what they tell the filter
 * about its place in the picture. Nothing computed for one chroma row is used by the next; the
 * scratch memory comes from the workspace and is refilled each time.
 */
#include "imaging/filters/RgbaStrip.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "imaging/filters/HotLoop.h"
#include "imaging/filters/YuvCoefficients.h"

namespace imaging::kernels {
namespace {

// The strip's pixels go in and out as whole 32-bit words, R in the lowest byte, which the vector
// unit handles far better than bytes four apart.
static_assert(std::endian::native == std::endian::little, "RGBA bytes are a word's bytes in order");

// One luma row to RGBA.
VELORA_HOT_LOOP void lumaToRgba(const std::uint8_t* __restrict luma, int pixels, YuvCoefficients c,
                                const std::int32_t* __restrict red,
                                const std::int32_t* __restrict green,
                                const std::int32_t* __restrict blue, std::uint8_t* __restrict out) {
    for (int x = 0; x < pixels; ++x) {
        const std::int32_t l = c.luma * (luma[x] - c.lumaBlack);
        // The planes carry no alpha, so each pixel enters the filter opaque.
        const std::uint32_t pixel = std::uint32_t{toByte((l + red[x]) >> 16)} |
                                    std::uint32_t{toByte((l + green[x]) >> 16)} << 8 |
                                    std::uint32_t{toByte((l + blue[x]) >> 16)} << 16 | 0xFF000000u;
        std::memcpy(out + x * kBytesPerPixel, &pixel, sizeof pixel);
    }
}

// Back to luma from the filtered colours; alpha is ignored, so a filter that changes it has no
// effect on the planes.
VELORA_HOT_LOOP void rgbaToLuma(const std::uint8_t* __restrict rgba, int pixels, YuvCoefficients c,
                                std::uint8_t* __restrict luma) {
    for (int x = 0; x < pixels; ++x) {
        std::uint32_t pixel;
        std::memcpy(&pixel, rgba + x * kBytesPerPixel, sizeof pixel);
        const auto r = static_cast<std::int32_t>(pixel & 0xFF);
        const auto g = static_cast<std::int32_t>((pixel >> 8) & 0xFF);
        const auto b = static_cast<std::int32_t>((pixel >> 16) & 0xFF);
        // The weighted sum is in 1/65536 steps and 32768 is half a step of the result: a sum of
        // 6586368 (100.5) gives 101. The black level is a whole number, so it joins after the
        // shift.
        luma[x] = toByte(c.lumaBlack + ((c.yr * r + c.yg * g + c.yb * b + 32768) >> 16));
    }
}

// Chroma of each 2 × 2 block of the strip. Red and blue add up in the two halves of a word, green
// (with alpha) in those of another: four bytes sum to at most 1020, which a half holds.
VELORA_HOT_LOOP void blockChroma(const std::uint8_t* __restrict top,
                                 const std::uint8_t* __restrict bottom, int count,
                                 YuvCoefficients c, std::uint8_t* __restrict cb,
                                 std::uint8_t* __restrict cr) {
    constexpr std::uint32_t kAlternateBytes = 0x00FF00FFu;
    constexpr int kPair = 2 * kBytesPerPixel;
    for (int i = 0; i < count; ++i) {
        std::uint32_t p[4];
        std::memcpy(&p[0], top + i * kPair, sizeof p[0]);
        std::memcpy(&p[1], top + i * kPair + kBytesPerPixel, sizeof p[1]);
        std::memcpy(&p[2], bottom + i * kPair, sizeof p[2]);
        std::memcpy(&p[3], bottom + i * kPair + kBytesPerPixel, sizeof p[3]);
        const std::uint32_t redBlue = (p[0] & kAlternateBytes) + (p[1] & kAlternateBytes) +
                                      (p[2] & kAlternateBytes) + (p[3] & kAlternateBytes);
        const std::uint32_t greenAlpha =
            ((p[0] >> 8) & kAlternateBytes) + ((p[1] >> 8) & kAlternateBytes) +
            ((p[2] >> 8) & kAlternateBytes) + ((p[3] >> 8) & kAlternateBytes);
        const auto r = static_cast<std::int32_t>(redBlue & 0xFFFF);
        const auto g = static_cast<std::int32_t>(greenAlpha & 0xFFFF);
        const auto b = static_cast<std::int32_t>(redBlue >> 16);
        // The sums cover four pixels, so the shift is 18, not 16: two more bits divide by four,
        // and 1 << 17 is half of that divisor. Rounding happens once, at the end: reds of 255,
        // 255, 0, 0 count as 510, and the half in their mean of 127.5 is kept. 128 is the chroma
        // value of grey.
        cb[i] = toByte(128 + ((c.ur * r + c.ug * g + c.ub * b + (1 << 17)) >> 18));
        cr[i] = toByte(128 + ((c.vr * r + c.vg * g + c.vb * b + (1 << 17)) >> 18));
    }
}

// `filterStrip(strip, firstRow)` filters the strip in place; its first row is row `firstRow` of
// the picture.
template <typename FilterStrip>
void throughStrips(FilterStrip&& filterStrip, const ConstPlanes420& source,
                   const Planes420& destination, RowRange chromaRows, FilterWorkspace& workspace) {
    const ConstPlaneView luma = source.planes[kLumaPlane];
    const int chromaWidth = source.planes[1].width;
    // An odd last column is repeated, so that every chroma sample has a pair of pixels.
    const int pixels = 2 * chromaWidth;
    const YuvCoefficients c = yuvCoefficients(source.matrix, source.range);
    const std::ptrdiff_t stride = std::ptrdiff_t{pixels} * kBytesPerPixel;
    // Two RGBA rows, then one row of padded luma. A luma width of 5 with 3 chroma samples gives 6
    // pixels, a stride of 24, 54 bytes here and 18 words below.
    std::span<std::uint8_t> bytes = workspace.bytes(FilterWorkspace::Slot::second,
                                                    static_cast<std::size_t>(2 * stride + pixels));
    std::span<std::uint32_t> words =
        workspace.words(FilterWorkspace::Slot::first, static_cast<std::size_t>(3 * pixels));
    auto* red = reinterpret_cast<std::int32_t*>(words.data());
    std::int32_t* green = red + pixels;
    std::int32_t* blue = green + pixels;
    const ImageView strip{bytes.data(), pixels, 2, stride};
    std::uint8_t* paddedLuma = bytes.data() + 2 * stride;
    for (int row = chromaRows.first; row < chromaRows.end; ++row) {
        // Both luma rows share these terms, so they are worked out once, ahead of the inner loop.
        chromaTerms(source.planes[1].row(row), source.planes[2].row(row), chromaWidth, c, red,
                    green, blue);
        for (int k = 0; k < 2; ++k) {
            // An odd last row is repeated too.
            const std::uint8_t* samples = luma.row(std::min(2 * row + k, luma.height - 1));
            // The conversion reads a sample for every strip pixel, which would run past an odd
            // row's end, so the row is copied and extended in scratch.
            if (pixels != luma.width) {
                std::memcpy(paddedLuma, samples, static_cast<std::size_t>(luma.width));
                paddedLuma[luma.width] = samples[luma.width - 1];
                samples = paddedLuma;
            }
            lumaToRgba(samples, pixels, c, red, green, blue, strip.row(k));
        }
        filterStrip(strip, 2 * row);
        // Repeated pixels count towards the chroma but are not written to luma: with a height of
        // 5, chroma row 2 writes luma row 4 and stops.
        for (int k = 0; k < 2 && 2 * row + k < luma.height; ++k) {
            rgbaToLuma(strip.row(k), luma.width, c,
                       destination.planes[kLumaPlane].row(2 * row + k));
        }
        blockChroma(strip.row(0), strip.row(1), chromaWidth, c, destination.planes[1].row(row),
                    destination.planes[2].row(row));
    }
}

}  // namespace

void filterPlanesThroughRgba(Kernel kernel, const ConstPlanes420& source,
                             const Planes420& destination, RowRange chromaRows,
                             FilterWorkspace& workspace) {
    throughStrips(
        [&](ImageView strip, int) {
            // The strip is both source and destination, and its rows are numbered from 0 whatever
            // its place in the picture.
            kernel(strip, strip, {0, 2}, workspace);
        },
        source, destination, chromaRows, workspace);
}

void filterPlanesThroughRgba(PlacedKernel kernel, const ConstPlanes420& source,
                             const Planes420& destination, RowRange chromaRows,
                             FilterWorkspace& workspace) {
    // The height is that of the real picture. If it is odd, the last strip's second row is the
    // repeated one and its number equals the height, one past the last row.
    const int height = source.planes[kLumaPlane].height;
    throughStrips(
        [&](ImageView strip, int firstRow) { kernel(strip, firstRow, height, workspace); }, source,
        destination, chromaRows, workspace);
}

}  // namespace imaging::kernels
