#include "imaging/filters/EdgePadding.h"

#include <algorithm>
#include <cstring>

namespace imaging::kernels {

ConstImageView padWithEdgePixels(ConstImageView source, int border, FilterWorkspace& workspace,
                                 FilterWorkspace::Slot slot) {
    const int width = source.width + 2 * border;
    const int height = source.height + 2 * border;
    const std::ptrdiff_t stride = std::ptrdiff_t{width} * kBytesPerPixel;
    std::uint8_t* pixels =
        workspace.bytes(slot, static_cast<std::size_t>(stride) * static_cast<std::size_t>(height))
            .data();
    const auto rowBytes = static_cast<std::size_t>(source.width) * kBytesPerPixel;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* from = source.row(std::clamp(y - border, 0, source.height - 1));
        std::uint8_t* to = pixels + y * stride;
        std::memcpy(to + border * kBytesPerPixel, from, rowBytes);
        for (int x = 0; x < border; ++x) {
            std::memcpy(to + x * kBytesPerPixel, from, kBytesPerPixel);
            std::memcpy(to + (border + source.width + x) * kBytesPerPixel,
                        from + rowBytes - kBytesPerPixel, kBytesPerPixel);
        }
    }
    return {pixels, width, height, stride};
}

}  // namespace imaging::kernels
