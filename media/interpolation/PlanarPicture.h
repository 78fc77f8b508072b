#pragma once
// A decoded picture as the interpolation engine sees it: three planes (Y, Cb, Cr) of 8-bit
// samples, or of 16-bit samples holding 9 to 16 significant bits. The chroma planes may be
// smaller than the luma plane (4:2:0, 4:2:2); each plane gives its own size. The engine never
// owns the pixels.
#include <array>
#include <cstddef>
#include <cstdint>

namespace media::interpolation {

struct Plane {
    uint8_t* data = nullptr;
    std::ptrdiff_t stride = 0;  // bytes from one row to the next
    int width = 0;
    int height = 0;
};

struct PlanarPicture {
    std::array<Plane, 3> planes;
    int bitDepth = 8;  // 8: one byte per sample; more: two bytes per sample, native order

    bool hasWideSamples() const { return bitDepth > 8; }
    int width() const { return planes[0].width; }
    int height() const { return planes[0].height; }
};

}  // namespace media::interpolation
