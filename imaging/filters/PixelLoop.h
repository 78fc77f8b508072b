#pragma once
// The loop shared by the filters that read only the pixel they write: calls
// `perPixel(const uint8_t* in, uint8_t* out, int x, int y)` for every pixel of `rows`, top to
// bottom.
// `in` and `out` may be the same pixel.
#include <cstdint>

#include "imaging/Image.h"

namespace imaging::kernels {

template <typename PerPixel>
void forEachPixel(ConstImageView source, ImageView destination, RowRange rows,
                  PerPixel&& perPixel) {
    for (int y = rows.first; y < rows.end; ++y) {
        const std::uint8_t* in = source.row(y);
        std::uint8_t* out = destination.row(y);
        for (int x = 0; x < source.width; ++x) {
            perPixel(in + x * kBytesPerPixel, out + x * kBytesPerPixel, x, y);
        }
    }
}

// A table per channel; alpha passes through.
template <typename Table>
void mapChannels(ConstImageView source, ImageView destination, RowRange rows, const Table& red,
                 const Table& green, const Table& blue) {
    forEachPixel(source, destination, rows,
                 [&](const std::uint8_t* in, std::uint8_t* out, int, int) {
                     const std::uint8_t r = red[in[0]];
                     const std::uint8_t g = green[in[1]];
                     const std::uint8_t b = blue[in[2]];
                     out[0] = r;
                     out[1] = g;
                     out[2] = b;
                     out[3] = in[3];
                 });
}

}  // namespace imaging::kernels
