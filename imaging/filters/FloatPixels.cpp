/*
 * Converts runs of samples between bytes and floats, one for one; the two buffers must not
 * overlap, as __restrict promises the compiler.
 */
#include "imaging/filters/FloatPixels.h"

#include "imaging/filters/HotLoop.h"

namespace imaging::kernels {

VELORA_HOT_LOOP void samplesToFloats(const std::uint8_t* __restrict samples,
                                     float* __restrict floats, int count) {
    for (int i = 0; i < count; ++i) {
        floats[i] = samples[i];
    }
}

VELORA_HOT_LOOP void floatsToSamples(const float* __restrict floats,
                                     std::uint8_t* __restrict samples, int count) {
    for (int i = 0; i < count; ++i) {
        // 300.2 becomes 255 and −3 becomes 0.
        samples[i] = floatToSample(floats[i]);
    }
}

}  // namespace imaging::kernels
