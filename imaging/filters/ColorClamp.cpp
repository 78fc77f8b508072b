// CIColorClamp with its default bounds, minimum (0, 0, 0, 0) and maximum (1, 1, 1, 1): every
// channel, alpha included, is held inside its bounds. With these defaults no 8-bit value lies
// outside, so the output equals the input.
#include <algorithm>
#include <array>

#include "imaging/filters/Kernels.h"

namespace imaging::kernels {
namespace {

constexpr std::array<std::uint8_t, 4> kMinimum{0, 0, 0, 0};
constexpr std::array<std::uint8_t, 4> kMaximum{255, 255, 255, 255};

}  // namespace

void colorClamp(ConstImageView source, ImageView destination, FilterWorkspace&) {
    const int rowBytes = source.width * kBytesPerPixel;
    for (int y = 0; y < source.height; ++y) {
        const std::uint8_t* in = source.row(y);
        std::uint8_t* out = destination.row(y);
        for (int i = 0; i < rowBytes; ++i) {
            const auto c = static_cast<std::size_t>(i % kBytesPerPixel);
            out[i] = std::clamp(in[i], kMinimum[c], kMaximum[c]);
        }
    }
}

}  // namespace imaging::kernels
