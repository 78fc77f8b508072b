#include "imaging/filters/RgbaStrip.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "imaging/filters/HotLoop.h"
#include "imaging/filters/YuvCoefficients.h"

namespace imaging::kernels {
namespace {

// One luma row to RGBA, its pixels in pairs that share a chroma sample.
VELORA_HOT_LOOP void lumaToRgba(const std::uint8_t* __restrict luma, int pairs, YuvCoefficients c,
                                const std::int32_t* __restrict red,
                                const std::int32_t* __restrict green,
                                const std::int32_t* __restrict blue, std::uint8_t* __restrict out) {
    for (int i = 0; i < pairs; ++i) {
        for (int k = 0; k < 2; ++k) {
            const std::int32_t l = c.luma * (luma[2 * i + k] - c.lumaBlack);
            std::uint8_t* pixel = out + (2 * i + k) * kBytesPerPixel;
            pixel[0] = toByte((l + red[i]) >> 16);
            pixel[1] = toByte((l + green[i]) >> 16);
            pixel[2] = toByte((l + blue[i]) >> 16);
            pixel[3] = 255;
        }
    }
}

VELORA_HOT_LOOP void rgbaToLuma(const std::uint8_t* __restrict rgba, int pixels, YuvCoefficients c,
                                std::uint8_t* __restrict luma) {
    for (int x = 0; x < pixels; ++x) {
        const std::uint8_t* pixel = rgba + x * kBytesPerPixel;
        luma[x] = toByte(c.lumaBlack +
                         ((c.yr * pixel[0] + c.yg * pixel[1] + c.yb * pixel[2] + 32768) >> 16));
    }
}

// Chroma from the sums over each 2 × 2 block of the strip's two rows.
VELORA_HOT_LOOP void rgbaToChroma(const std::uint8_t* __restrict top,
                                  const std::uint8_t* __restrict bottom, int count,
                                  YuvCoefficients c, std::uint8_t* __restrict cb,
                                  std::uint8_t* __restrict cr) {
    constexpr int kPair = 2 * kBytesPerPixel;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* a = top + i * kPair;
        const std::uint8_t* b = bottom + i * kPair;
        const std::int32_t r = a[0] + a[4] + b[0] + b[4];
        const std::int32_t g = a[1] + a[5] + b[1] + b[5];
        const std::int32_t bl = a[2] + a[6] + b[2] + b[6];
        cb[i] = toByte(128 + ((c.ur * r + c.ug * g + c.ub * bl + (1 << 17)) >> 18));
        cr[i] = toByte(128 + ((c.vr * r + c.vg * g + c.vb * bl + (1 << 17)) >> 18));
    }
}

}  // namespace

void filterPlanesThroughRgba(Kernel kernel, const ConstPlanes420& source,
                             const Planes420& destination, RowRange chromaRows,
                             FilterWorkspace& workspace) {
    const ConstPlaneView luma = source.planes[kLumaPlane];
    const int chromaWidth = source.planes[1].width;
    // An odd last column is repeated, so that every chroma sample has a pair of pixels.
    const int pixels = 2 * chromaWidth;
    const YuvCoefficients c = yuvCoefficients(source.matrix, source.range);
    const std::ptrdiff_t stride = std::ptrdiff_t{pixels} * kBytesPerPixel;
    std::span<std::uint8_t> bytes = workspace.bytes(FilterWorkspace::Slot::second,
                                                    static_cast<std::size_t>(2 * stride + pixels));
    std::span<std::uint32_t> words =
        workspace.words(FilterWorkspace::Slot::first, static_cast<std::size_t>(3 * chromaWidth));
    auto* red = reinterpret_cast<std::int32_t*>(words.data());
    std::int32_t* green = red + chromaWidth;
    std::int32_t* blue = green + chromaWidth;
    const ImageView strip{bytes.data(), pixels, 2, stride};
    std::uint8_t* paddedLuma = bytes.data() + 2 * stride;
    for (int row = chromaRows.first; row < chromaRows.end; ++row) {
        chromaTerms(source.planes[1].row(row), source.planes[2].row(row), chromaWidth, c, red,
                    green, blue);
        for (int k = 0; k < 2; ++k) {
            // An odd last row is repeated too.
            const std::uint8_t* samples = luma.row(std::min(2 * row + k, luma.height - 1));
            if (pixels != luma.width) {
                std::memcpy(paddedLuma, samples, static_cast<std::size_t>(luma.width));
                paddedLuma[luma.width] = samples[luma.width - 1];
                samples = paddedLuma;
            }
            lumaToRgba(samples, chromaWidth, c, red, green, blue, strip.row(k));
        }
        kernel(strip, strip, {0, 2}, workspace);
        for (int k = 0; k < 2 && 2 * row + k < luma.height; ++k) {
            rgbaToLuma(strip.row(k), luma.width, c,
                       destination.planes[kLumaPlane].row(2 * row + k));
        }
        rgbaToChroma(strip.row(0), strip.row(1), chromaWidth, c, destination.planes[1].row(row),
                     destination.planes[2].row(row));
    }
}

}  // namespace imaging::kernels
