#pragma once
// A picture as 8-bit RGBA pixels, rows top to bottom with no padding. Any thread.
#include <cstdint>
#include <vector>

namespace media {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width × height × 4 bytes

    int bytesPerLine() const { return width * 4; }
    bool isEmpty() const { return width <= 0 || height <= 0; }
};

// `source` turned clockwise by a multiple of 90 degrees.
RgbaImage rotatedClockwise(const RgbaImage& source, int clockwiseDegrees);

}  // namespace media
