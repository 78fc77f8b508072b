#include "imaging/filters/PhotoLook.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "imaging/filters/HotLoop.h"
#include "imaging/filters/Luma.h"
#include "imaging/filters/LumaLook.h"
#include "imaging/filters/PixelLoop.h"
#include "imaging/filters/RgbaStrip.h"

namespace imaging::kernels {
namespace {

// The saturation step alone is plain arithmetic on every pixel, which the compiler spreads over
// the vector unit; the tone curves' table look-ups cannot go there, so they come after.
// Saturation in 1/256 steps; luma in 1/256 steps keeps the grey axis exact.
// Pixels go in and out as whole 32-bit words (R in the lowest byte), which the vector unit
// handles far better than bytes four apart.
static_assert(std::endian::native == std::endian::little, "RGBA bytes are a word's bytes in order");

VELORA_HOT_LOOP void saturateRun(const std::uint8_t* __restrict in, std::uint8_t* __restrict out,
                                 int pixels, int saturation256) {
    // (y·256 + s·(c·256 − y) + 2¹⁵) >> 16 for each channel c, with the part shared by the
    // three channels worked out once.
    const int keep = 256 - saturation256;
    const int push = saturation256 * 256;
    for (int x = 0; x < pixels; ++x) {
        std::uint32_t pixel;
        std::memcpy(&pixel, in + x * kBytesPerPixel, sizeof pixel);
        const auto r = static_cast<int>(pixel & 0xFF);
        const auto g = static_cast<int>((pixel >> 8) & 0xFF);
        const auto b = static_cast<int>((pixel >> 16) & 0xFF);
        const int grey = (kLumaRed256 * r + kLumaGreen256 * g + kLumaBlue256 * b) * keep + 32768;
        const auto channel = [&](int c) {
            return static_cast<std::uint32_t>(std::clamp((grey + push * c) >> 16, 0, 255));
        };
        const std::uint32_t saturated =
            channel(r) | channel(g) << 8 | channel(b) << 16 | (pixel & 0xFF000000u);
        std::memcpy(out + x * kBytesPerPixel, &saturated, sizeof saturated);
    }
}

void toneRun(const PhotoLook& look, const std::uint8_t* saturated, std::uint8_t* out, int pixels) {
    for (int x = 0; x < pixels; ++x) {
        const std::uint8_t* in = saturated + x * kBytesPerPixel;
        std::uint8_t* pixel = out + x * kBytesPerPixel;
        pixel[0] = look.red[in[0]];
        pixel[1] = look.green[in[1]];
        pixel[2] = look.blue[in[2]];
        pixel[3] = in[3];
    }
}

}  // namespace

PhotoLook neutralLook(double saturation, const ToneTable& curve) {
    return {saturation, curve, curve, curve};
}

void applyPhotoLook(const PhotoLook& look, ConstImageView source, ImageView destination,
                    RowRange rows) {
    const int saturation256 = static_cast<int>(std::lround(look.saturation * 256.0));
    forEachRun(
        source, destination, rows,
        [&](const std::uint8_t* in, std::uint8_t* saturated, int pixels) {
            saturateRun(in, saturated, pixels, saturation256);
        },
        [&](const std::uint8_t* saturated, std::uint8_t* out, int pixels) {
            toneRun(look, saturated, out, pixels);
        });
}

void applyPhotoLookToPlanes(const PhotoLook& look, Kernel kernel, const ConstPlanes420& source,
                            const Planes420& destination, RowRange chromaRows,
                            FilterWorkspace& workspace) {
    // Without saturation each channel is its curve of the pixel's luma alone.
    if (look.saturation == 0.0) {
        applyLumaLookToPlanes(look.red, look.green, look.blue, source, destination, chromaRows,
                              workspace);
        return;
    }
    filterPlanesThroughRgba(kernel, source, destination, chromaRows, workspace);
}

}  // namespace imaging::kernels
