/*
 * Turns a picture by quarter turns, copying each pixel to its new place in a second buffer.
 */
#include "media/playback/RgbaImage.h"

#include <cstring>

namespace media {

RgbaImage rotatedClockwise(const RgbaImage& source, int clockwiseDegrees) {
    // The added 4 brings negative angles into range: -90 gives -1, then 3, the same as 270.
    int quarterTurns = ((clockwiseDegrees / 90) % 4 + 4) % 4;
    if (quarterTurns == 0) {
        return source;
    }
    RgbaImage result;
    bool swapsSides = quarterTurns % 2 == 1;
    result.width = swapsSides ? source.height : source.width;
    result.height = swapsSides ? source.width : source.height;
    result.pixels.resize(source.pixels.size());
    // Each pixel moves as one 32-bit unit, so its four channels stay in order.
    const auto* in = reinterpret_cast<const uint32_t*>(source.pixels.data());
    auto* out = reinterpret_cast<uint32_t*>(result.pixels.data());
    const int w = source.width;
    const int h = source.height;
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = in + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            int outX = 0;
            int outY = 0;
            switch (quarterTurns) {
                case 1:  // clockwise: the left column becomes the top row
                    // In a picture 3 wide and 2 high, the bottom left pixel (0, 1) goes to (0, 0),
                    // the top left of a result 2 wide and 3 high.
                    outX = h - 1 - y;
                    outY = x;
                    break;
                case 2:
                    outX = w - 1 - x;
                    outY = h - 1 - y;
                    break;
                default:  // three quarters clockwise: the top row becomes the left column
                    outX = y;
                    outY = w - 1 - x;
                    break;
            }
            out[static_cast<size_t>(outY) * result.width + outX] = row[x];
        }
    }
    return result;
}

}  // namespace media
