/*
 * Recolours a 4:2:0 picture by luma alone, one chroma row and its two luma rows at a time. The
 * three tone tables are first folded into lookups from a luma level to output samples. For each
 * chroma row, the colour terms are computed once and shared by both luma rows, whose pixels are
 * reduced to levels. Those levels index the luma lookup directly and, in blocks of four, the
 * chroma lookups. The level rows are kept until the chroma is written, because it needs both of
 * them.
 */
#include "imaging/filters/LumaLook.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "imaging/filters/HotLoop.h"
#include "imaging/filters/Luma.h"
#include "imaging/filters/YuvCoefficients.h"

namespace imaging::kernels {
namespace {

// Per luma level: the output's luma sample, and its chroma about 128 in 1/65536 steps.
struct LevelTables {
    std::array<std::uint8_t, 256> luma{};
    std::array<std::int32_t, 256> cb{};
    std::array<std::int32_t, 256> cr{};
    bool grey = false;  // every output is grey: chroma 128 throughout
};

LevelTables levelTables(const ToneTable& red, const ToneTable& green, const ToneTable& blue,
                        const YuvCoefficients& c) {
    LevelTables t;
    // Equal tables give r = g = b at every level, so the chroma can be filled with 128 without
    // consulting cb and cr.
    t.grey = red == green && green == blue;
    for (std::size_t level = 0; level < 256; ++level) {
        const int r = red[level];
        const int g = green[level];
        const int b = blue[level];
        t.luma[level] = toByte(c.lumaBlack + ((c.yr * r + c.yg * g + c.yb * b + 32768) >> 16));
        // Chroma stays unrounded here, so that the mean of four pixels is rounded only once, when
        // it is written.
        t.cb[level] = c.ur * r + c.ug * g + c.ub * b;
        t.cr[level] = c.vr * r + c.vg * g + c.vb * b;
    }
    return t;
}

// Each pixel's luma level from its clipped R'G'B'.
VELORA_HOT_LOOP void lumaLevels(const std::uint8_t* __restrict luma, int pixels, YuvCoefficients c,
                                const std::int32_t* __restrict red,
                                const std::int32_t* __restrict green,
                                const std::int32_t* __restrict blue,
                                std::uint8_t* __restrict levels) {
    for (int x = 0; x < pixels; ++x) {
        // Negative for samples below black; the clip to a byte comes only after the colour term is
        // added.
        const std::int32_t l = c.luma * (luma[x] - c.lumaBlack);
        const std::int32_t r = toByte((l + red[x]) >> 16);
        const std::int32_t g = toByte((l + green[x]) >> 16);
        const std::int32_t b = toByte((l + blue[x]) >> 16);
        // The weights sum to 256, so the result can't pass 255: (256 × 255 + 128) >> 8 = 255.
        levels[x] = static_cast<std::uint8_t>(
            (kLumaRed256 * r + kLumaGreen256 * g + kLumaBlue256 * b + 128) >> 8);
    }
}

}  // namespace

void applyLumaLookToPlanes(const ToneTable& red, const ToneTable& green, const ToneTable& blue,
                           const ConstPlanes420& source, const Planes420& destination,
                           RowRange chromaRows, FilterWorkspace& workspace) {
    const YuvCoefficients c = yuvCoefficients(source.matrix, source.range);
    const LevelTables t = levelTables(red, green, blue, c);
    const ConstPlaneView luma = source.planes[kLumaPlane];
    const int chromaWidth = source.planes[1].width;
    // An odd last column and row are repeated, so that every chroma sample has its 2 × 2 block.
    const int pixels = 2 * chromaWidth;
    // Three rows of bytes: the levels of the upper and lower luma rows, then a luma row widened to
    // an even length.
    std::span<std::uint8_t> bytes =
        workspace.bytes(FilterWorkspace::Slot::second, static_cast<std::size_t>(3 * pixels));
    std::span<std::uint32_t> words =
        workspace.words(FilterWorkspace::Slot::first, static_cast<std::size_t>(3 * pixels));
    auto* redTerms = reinterpret_cast<std::int32_t*>(words.data());
    std::int32_t* greenTerms = redTerms + pixels;
    std::int32_t* blueTerms = greenTerms + pixels;
    std::uint8_t* levels[2] = {bytes.data(), bytes.data() + pixels};
    std::uint8_t* paddedLuma = bytes.data() + 2 * pixels;
    for (int row = chromaRows.first; row < chromaRows.end; ++row) {
        chromaTerms(source.planes[1].row(row), source.planes[2].row(row), chromaWidth, c, redTerms,
                    greenTerms, blueTerms);
        for (int k = 0; k < 2; ++k) {
            // With a luma height of 5, chroma row 2 reads row 4 twice. The second read follows the
            // write of output row 4, so the destination must not share the source's luma memory.
            const int y = std::min(2 * row + k, luma.height - 1);
            const std::uint8_t* samples = luma.row(y);
            // A width of 5 has 3 chroma samples and so 6 pixels: sample 4 is copied into place 5.
            if (pixels != luma.width) {
                std::memcpy(paddedLuma, samples, static_cast<std::size_t>(luma.width));
                paddedLuma[luma.width] = samples[luma.width - 1];
                samples = paddedLuma;
            }
            lumaLevels(samples, pixels, c, redTerms, greenTerms, blueTerms, levels[k]);
            // The repeated last row has levels for the chroma mean but no output row of its own.
            if (2 * row + k < luma.height) {
                std::uint8_t* out = destination.planes[kLumaPlane].row(2 * row + k);
                for (int x = 0; x < luma.width; ++x) {
                    out[x] = t.luma[levels[k][x]];
                }
            }
        }
        std::uint8_t* cb = destination.planes[1].row(row);
        std::uint8_t* cr = destination.planes[2].row(row);
        if (t.grey) {
            std::memset(cb, 128, static_cast<std::size_t>(chromaWidth));
            std::memset(cr, 128, static_cast<std::size_t>(chromaWidth));
            continue;
        }
        for (int x = 0; x < chromaWidth; ++x) {
            const std::uint8_t a = levels[0][2 * x];
            const std::uint8_t b = levels[0][2 * x + 1];
            const std::uint8_t d = levels[1][2 * x];
            const std::uint8_t e = levels[1][2 * x + 1];
            const std::int32_t u = t.cb[a] + t.cb[b] + t.cb[d] + t.cb[e];
            const std::int32_t v = t.cr[a] + t.cr[b] + t.cr[d] + t.cr[e];
            // The sum of four values in 1/65536 steps has 18 fraction bits, so 1 << 17 is one
            // half. Four values of 10.5 (688128 each) sum to 2752512, which rounds to 11 and gives
            // 139.
            cb[x] = toByte(128 + ((u + (1 << 17)) >> 18));
            cr[x] = toByte(128 + ((v + (1 << 17)) >> 18));
        }
    }
}

}  // namespace imaging::kernels
