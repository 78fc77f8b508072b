/*
 * Sums the absolute sample differences of two luma planes one block at a time and stops at the
 * first block over its limit, so a clear change near the top is found without reading the rest.
 */
#include "media/interpolation/RepeatedPicture.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace media::interpolation {
namespace {

constexpr int kBlockSide = 16;
// The largest mean difference, in levels of 255, within any block of a repeated picture.
constexpr int kRepeatedBlockDifference = 1;

template <typename Sample>
bool samePlane(const Plane& a, const Plane& b, int limitPerSample) {
    for (int y0 = 0; y0 < a.height; y0 += kBlockSide) {
        // Blocks at the bottom and right edges shrink to what remains: a plane 1080 rows high ends
        // in blocks of 8 rows.
        const int rows = std::min(kBlockSide, a.height - y0);
        for (int x0 = 0; x0 < a.width; x0 += kBlockSide) {
            const int columns = std::min(kBlockSide, a.width - x0);
            int difference = 0;
            for (int y = y0; y < y0 + rows; ++y) {
                const auto* first = reinterpret_cast<const Sample*>(a.data + a.stride * y) + x0;
                const auto* second = reinterpret_cast<const Sample*>(b.data + b.stride * y) + x0;
                for (int x = 0; x < columns; ++x) {
                    difference +=
                        std::abs(static_cast<int>(first[x]) - static_cast<int>(second[x]));
                }
            }
            // The limit grows with the block's own area, which avoids a division. A full 8-bit
            // block passes at a sum of 256 and fails at 257.
            if (difference > limitPerSample * rows * columns) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

bool repeatsPicture(const PlanarPicture& a, const PlanarPicture& b) {
    const Plane& first = a.planes[0];
    const Plane& second = b.planes[0];
    if (first.width != second.width || first.height != second.height || a.bitDepth != b.bitDepth) {
        return false;
    }
    if (a.hasWideSamples()) {
        // The shift needs a depth of at least 8: at 10 bits one level becomes 1 << 2 = 4.
        return samePlane<uint16_t>(first, second, kRepeatedBlockDifference << (a.bitDepth - 8));
    }
    return samePlane<uint8_t>(first, second, kRepeatedBlockDifference);
}

}  // namespace media::interpolation
