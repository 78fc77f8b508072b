/*
 * Copies a band of rows into workspace memory and surrounds it with repeated edge samples, for
 * RGBA pixels and single planes alike. Both public functions hand their bytes per pixel to
 * padRows, which does the copying, and wrap the pointer it returns in a view of the padded size.
 * That view refers to the slot's memory, so a kernel needs another bytes slot for further scratch
 * while it reads the copy.
 */
#include "imaging/filters/EdgePadding.h"

#include <algorithm>
#include <cstring>

namespace imaging::kernels {
namespace {

// Pads rows of pixels of `pixelBytes` bytes each; gives the copy's first byte and its stride.
std::uint8_t* padRows(const std::uint8_t* samples, std::ptrdiff_t strideBytes, int width,
                      int sourceHeight, int pixelBytes, RowRange rows, int border,
                      FilterWorkspace& workspace, FilterWorkspace::Slot slot) {
    const int paddedWidth = width + 2 * border;
    const int paddedHeight = rows.count() + 2 * border;
    const std::ptrdiff_t stride = std::ptrdiff_t{paddedWidth} * pixelBytes;
    std::uint8_t* pixels =
        workspace
            .bytes(slot, static_cast<std::size_t>(stride) * static_cast<std::size_t>(paddedHeight))
            .data();
    const auto rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(pixelBytes);
    const auto pixelSize = static_cast<std::size_t>(pixelBytes);
    for (int y = 0; y < paddedHeight; ++y) {
        // Clamping to the whole source rather than to the band gives inner bands their real
        // neighbours: with border 2, y = 0 reads row 8 when rows.first is 10, but repeats row 0
        // when it is 0.
        const std::uint8_t* from =
            samples + std::clamp(rows.first + y - border, 0, sourceHeight - 1) * strideBytes;
        std::uint8_t* to = pixels + y * stride;
        std::memcpy(to + border * pixelBytes, from, rowBytes);
        // Whole pixels are repeated, so channels stay in step; width must be at least 1.
        for (int x = 0; x < border; ++x) {
            std::memcpy(to + x * pixelBytes, from, pixelSize);
            std::memcpy(to + (border + width + x) * pixelBytes, from + rowBytes - pixelSize,
                        pixelSize);
        }
    }
    return pixels;
}

}  // namespace

ConstImageView padWithEdgePixels(ConstImageView source, RowRange rows, int border,
                                 FilterWorkspace& workspace, FilterWorkspace::Slot slot) {
    const int width = source.width + 2 * border;
    return {padRows(source.pixels, source.strideBytes, source.width, source.height, kBytesPerPixel,
                    rows, border, workspace, slot),
            width, rows.count() + 2 * border, std::ptrdiff_t{width} * kBytesPerPixel};
}

ConstPlaneView padWithEdgeSamples(ConstPlaneView source, RowRange rows, int border,
                                  FilterWorkspace& workspace, FilterWorkspace::Slot slot) {
    const int width = source.width + 2 * border;
    return {padRows(source.samples, source.strideBytes, source.width, source.height, 1, rows,
                    border, workspace, slot),
            width, rows.count() + 2 * border, width};
}

}  // namespace imaging::kernels
