#pragma once
// Luma of an sRGB-encoded colour with the Rec. 709 weights of the sRGB primaries
// (0.2126, 0.7152, 0.0722), here in 1/256 steps that sum to 256 so that grey keeps its value.
#include <cstdint>

namespace imaging::kernels {

inline constexpr int kLumaRed256 = 54;
inline constexpr int kLumaGreen256 = 183;
inline constexpr int kLumaBlue256 = 19;

// Luma in 1/256 steps: 0 .. 255 × 256.
inline int luma256(const std::uint8_t* rgba) {
    return kLumaRed256 * rgba[0] + kLumaGreen256 * rgba[1] + kLumaBlue256 * rgba[2];
}

// Luma rounded to 0 .. 255.
inline int luma(const std::uint8_t* rgba) {
    return (luma256(rgba) + 128) >> 8;
}

// luma256 of each of `pixels` RGBA pixels, as floats.
void lumaOfPixels(const std::uint8_t* rgba, float* luma, int pixels);

}  // namespace imaging::kernels
