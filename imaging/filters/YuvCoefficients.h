#pragma once
// Fixed-point (1/65536 steps) coefficients between a picture's YUV samples and 8-bit R'G'B', for
// its matrix and range: the arithmetic players and libswscale do, up to rounding.
#include <cstdint>

#include "imaging/Plane.h"

namespace imaging::kernels {

struct YuvCoefficients {
    // To RGB: channel = (luma·(Y − lumaBlack) + chroma terms + ½) / 65536.
    std::int32_t luma = 0;
    std::int32_t lumaBlack = 0;
    std::int32_t crToRed = 0;
    std::int32_t cbToGreen = 0;  // subtracted
    std::int32_t crToGreen = 0;  // subtracted
    std::int32_t cbToBlue = 0;
    // From RGB: Y = lumaBlack + (yr·R + yg·G + yb·B) / 65536, and likewise Cb and Cr about 128.
    std::int32_t yr = 0, yg = 0, yb = 0;
    std::int32_t ur = 0, ug = 0, ub = 0;
    std::int32_t vr = 0, vg = 0, vb = 0;
};

YuvCoefficients yuvCoefficients(YuvMatrix matrix, SampleRange range);

inline std::uint8_t toByte(std::int32_t value) {
    return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// What each of `count` chroma samples adds to red, green and blue, once for each of the two
// pixels of its row it covers (2·count terms each): a pixel's channel is then
// toByte((luma·(Y − lumaBlack) + its term) >> 16), each product truncated as libswscale's
// conversion to RGB truncates it, each chroma sample shared by its 2 × 2 block as that
// conversion shares it.
void chromaTerms(const std::uint8_t* cb, const std::uint8_t* cr, int count, YuvCoefficients c,
                 std::int32_t* red, std::int32_t* green, std::int32_t* blue);

}  // namespace imaging::kernels
