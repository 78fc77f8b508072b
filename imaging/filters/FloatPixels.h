#pragma once
// Conversions between 8-bit samples and the float working buffers of the blurs. Floats keep the
// 0 .. 255 scale of the samples, so whole sample values stay exact.
#include <algorithm>
#include <cstdint>

namespace imaging::kernels {

inline void samplesToFloats(const std::uint8_t* samples, float* floats, int count) {
    for (int i = 0; i < count; ++i) {
        floats[i] = samples[i];
    }
}

// Rounds to the nearest sample value and clamps to 0 .. 255.
inline void floatsToSamples(const float* floats, std::uint8_t* samples, int count) {
    for (int i = 0; i < count; ++i) {
        const float value = std::clamp(floats[i] + 0.5f, 0.0f, 255.0f);
        samples[i] = static_cast<std::uint8_t>(static_cast<int>(value));
    }
}

}  // namespace imaging::kernels
