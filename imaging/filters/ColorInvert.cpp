// CIColorInvert: each colour channel c becomes 255 − c; alpha passes through.
#include "imaging/filters/Kernels.h"

namespace imaging::kernels {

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

}  // namespace imaging::kernels
