/*
 * Turns a look into pixels: each colour channel is moved towards or away from the pixel's luma in
 * fixed point, and the result indexes that channel's tone table. Alpha is copied.
 */
#include "imaging/filters/PhotoLook.h"

#include <algorithm>
#include <cmath>

#include "imaging/filters/Luma.h"
#include "imaging/filters/PixelLoop.h"

namespace imaging::kernels {

PhotoLook neutralLook(double saturation, const ToneTable& curve) {
    return {saturation, curve, curve, curve};
}

void applyPhotoLook(const PhotoLook& look, ConstImageView source, ImageView destination,
                    RowRange rows) {
    // Saturation in 1/256 steps; luma in 1/256 steps keeps the grey axis exact.
    const int saturation256 = static_cast<int>(std::lround(look.saturation * 256.0));
    forEachPixel(source, destination, rows,
                 [&](const std::uint8_t* in, std::uint8_t* out, int, int) {
                     const int y256 = luma256(in);
                     const auto saturate = [&](int channel) {
                         // Luma plus saturation times the channel's distance from it, scaled by
                         // 65536; 32768 rounds. At saturation 1.35 (346 steps), channel 200 over
                         // luma 100 gives 235. Above 1 the value can leave 0..255, so the clamp
                         // keeps the table index in range.
                         const int value =
                             (y256 * 256 + saturation256 * (channel * 256 - y256) + 32768) >> 16;
                         return static_cast<std::size_t>(std::clamp(value, 0, 255));
                     };
                     const std::uint8_t r = look.red[saturate(in[0])];
                     const std::uint8_t g = look.green[saturate(in[1])];
                     const std::uint8_t b = look.blue[saturate(in[2])];
                     out[0] = r;
                     out[1] = g;
                     out[2] = b;
                     out[3] = in[3];
                 });
}

}  // namespace imaging::kernels
