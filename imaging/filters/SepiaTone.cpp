// CISepiaTone at its default intensity 1.0: the full sepia look, from the classic sepia colour
// matrix on the encoded values (grey g becomes roughly 1.35 g, 1.20 g, 0.94 g: a warm brown with
// red above green above blue). Alpha passes through.
#include <algorithm>
#include <bit>
#include <cstring>

#include "imaging/filters/HotLoop.h"
#include "imaging/filters/Kernels.h"
#include "imaging/filters/PixelLoop.h"

namespace imaging::kernels {
namespace {

// The matrix rows (0.393 0.769 0.189; 0.349 0.686 0.168; 0.272 0.534 0.131) in 1/1024 steps.
constexpr int kMatrix1024[3][3] = {{402, 787, 194}, {357, 702, 172}, {279, 547, 134}};

int tone(const int (&row)[3], int r, int g, int b) {
    return std::min((row[0] * r + row[1] * g + row[2] * b + 512) >> 10, 255);
}

// Plain arithmetic on every pixel, which the compiler spreads over the vector unit; pixels go in
// and out as whole 32-bit words (R in the lowest byte), which it handles far better than bytes
// four apart.
static_assert(std::endian::native == std::endian::little, "RGBA bytes are a word's bytes in order");

VELORA_HOT_LOOP void sepiaRun(const std::uint8_t* __restrict in, std::uint8_t* __restrict out,
                              int pixels) {
    for (int x = 0; x < pixels; ++x) {
        std::uint32_t pixel;
        std::memcpy(&pixel, in + x * kBytesPerPixel, sizeof pixel);
        const auto r = static_cast<int>(pixel & 0xFF);
        const auto g = static_cast<int>((pixel >> 8) & 0xFF);
        const auto b = static_cast<int>((pixel >> 16) & 0xFF);
        const std::uint32_t result =
            static_cast<std::uint32_t>(tone(kMatrix1024[0], r, g, b)) |
            static_cast<std::uint32_t>(tone(kMatrix1024[1], r, g, b)) << 8 |
            static_cast<std::uint32_t>(tone(kMatrix1024[2], r, g, b)) << 16 | (pixel & 0xFF000000u);
        std::memcpy(out + x * kBytesPerPixel, &result, sizeof result);
    }
}

}  // namespace

void sepiaTone(ConstImageView source, ImageView destination, RowRange rows, FilterWorkspace&) {
    forEachRun(source, destination, rows, sepiaRun,
               [](const std::uint8_t* toned, std::uint8_t* out, int pixels) {
                   std::memcpy(out, toned, static_cast<std::size_t>(pixels) * kBytesPerPixel);
               });
}

}  // namespace imaging::kernels
