#pragma once
// The loop shared by the filters that read only the pixel they write: calls
// `perPixel(const uint8_t* in, uint8_t* out, int x, int y)` for every pixel of `rows`, top to
// bottom.
// `in` and `out` may be the same pixel.
#include <algorithm>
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

// For the filters whose per-pixel arithmetic the compiler spreads over the vector unit: each row
// goes through in short runs by way of a scratch run, which overlaps nothing (a picture filtered in
// place included), as the vectoriser needs. `step(in, scratch, pixels)` fills the scratch run from
// the source, `finish(scratch, out, pixels)` writes it to the destination.
inline constexpr int kRunPixels = 256;

template <typename Step, typename Finish>
void forEachRun(ConstImageView source, ImageView destination, RowRange rows, Step&& step,
                Finish&& finish) {
    alignas(32) std::uint8_t scratch[kRunPixels * kBytesPerPixel];
    for (int y = rows.first; y < rows.end; ++y) {
        for (int x = 0; x < source.width; x += kRunPixels) {
            const int pixels = std::min(kRunPixels, source.width - x);
            step(source.row(y) + x * kBytesPerPixel, scratch, pixels);
            finish(scratch, destination.row(y) + x * kBytesPerPixel, pixels);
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
