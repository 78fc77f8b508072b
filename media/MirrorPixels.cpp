/*
 * Reverses each row of four-byte pixels in place, swapping from both ends inward.
 */
#include "media/MirrorPixels.h"

#include <cstddef>
#include <cstring>

namespace media {

void mirrorLeftToRight(uint8_t* pixels, int width, int height, int bytesPerLine) {
    for (int y = 0; y < height; ++y) {
        uint8_t* row = pixels + static_cast<std::ptrdiff_t>(y) * bytesPerLine;
        // With a width of 5, 0 swaps with 4 and 1 with 3; pixel 2 stays.
        for (int left = 0, right = width - 1; left < right; ++left, --right) {
            uint8_t pixel[4];
            std::memcpy(pixel, row + 4 * left, 4);
            std::memcpy(row + 4 * left, row + 4 * right, 4);
            std::memcpy(row + 4 * right, pixel, 4);
        }
    }
}

}  // namespace media
