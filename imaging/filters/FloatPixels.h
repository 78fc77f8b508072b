#pragma once
// Conversions between 8-bit samples and the float working buffers of the blurs. Floats keep the
// 0 .. 255 scale of the samples, so whole sample values stay exact.
#include <algorithm>
#include <cstdint>

namespace imaging::kernels {

// Rounds to the nearest sample value and clamps to 0 .. 255. Clamping the integer rather than
// the float measures twice as fast in vectorised loops. (Truncation after adding ½ rounds every
// value above −½ correctly; anything lower becomes 0 either way.)
inline std::uint8_t floatToSample(float value) {
    const int rounded = static_cast<int>(value + 0.5f);
    return static_cast<std::uint8_t>(std::min(std::max(rounded, 0), 255));
}

void samplesToFloats(const std::uint8_t* samples, float* floats, int count);
void floatsToSamples(const float* floats, std::uint8_t* samples, int count);

}  // namespace imaging::kernels
