// CIColorInvert: each colour channel c becomes 255 − c; alpha passes through. On a YUV picture
// that turns luma end for end within its range and mirrors each chroma sample about the middle
// (128): the same picture, as the map from RGB to YUV is linear.
#include <algorithm>

#include "imaging/filters/HotLoop.h"
#include "imaging/filters/Kernels.h"
#include "imaging/filters/PlaneKernels.h"

namespace imaging::kernels {
namespace {

VELORA_HOT_LOOP void mirrorSamples(const std::uint8_t* __restrict in, std::uint8_t* __restrict out,
                                   int count, int mirror) {
    for (int x = 0; x < count; ++x) {
        out[x] = static_cast<std::uint8_t>(std::clamp(mirror - in[x], 0, 255));
    }
}

}  // namespace

void colorInvert(ConstImageView source, ImageView destination, RowRange rows, FilterWorkspace&) {
    const int rowBytes = source.width * kBytesPerPixel;
    for (int y = rows.first; y < rows.end; ++y) {
        const std::uint8_t* in = source.row(y);
        std::uint8_t* out = destination.row(y);
        for (int i = 0; i < rowBytes; ++i) {
            // Alpha is every fourth byte: flip the other three.
            const std::uint8_t flip = (i % kBytesPerPixel == 3) ? 0 : 255;
            out[i] = static_cast<std::uint8_t>(in[i] ^ flip);
        }
    }
}

void colorInvertPlanes(const ConstPlanes420& source, const Planes420& destination, int plane,
                       RowRange rows, FilterWorkspace&) {
    // Luma runs 16 .. 235 in the video range, 0 .. 255 in the full one; chroma is centred on 128.
    const int mirror =
        plane != kLumaPlane ? 256 : (source.range == SampleRange::full ? 255 : 16 + 235);
    const ConstPlaneView in = source.planes[static_cast<std::size_t>(plane)];
    const PlaneView out = destination.planes[static_cast<std::size_t>(plane)];
    for (int y = rows.first; y < rows.end; ++y) {
        mirrorSamples(in.row(y), out.row(y), in.width, mirror);
    }
}

}  // namespace imaging::kernels
