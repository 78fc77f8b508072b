/*
 * Computes one float per RGBA pixel, ignoring alpha; the integer lumas, up to 65280 for white,
 * convert exactly.
 */
#include "imaging/filters/Luma.h"

#include "imaging/Image.h"
#include "imaging/filters/HotLoop.h"

namespace imaging::kernels {

VELORA_HOT_LOOP void lumaOfPixels(const std::uint8_t* __restrict rgba, float* __restrict luma,
                                  int pixels) {
    for (int x = 0; x < pixels; ++x) {
        luma[x] = static_cast<float>(luma256(rgba + x * kBytesPerPixel));
    }
}

}  // namespace imaging::kernels
