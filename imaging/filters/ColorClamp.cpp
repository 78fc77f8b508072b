// CIColorClamp with its default bounds, minimum (0, 0, 0, 0) and maximum (1, 1, 1, 1): every
// channel, alpha included, is held inside its bounds. With these defaults no 8-bit value lies
// outside, so the output equals the input: the clamp is a copy, and nothing at all in place.
#include "imaging/filters/Kernels.h"

namespace imaging::kernels {

void colorClamp(ConstImageView source, ImageView destination, RowRange rows, FilterWorkspace&) {
    if (source.pixels != destination.pixels) {
        copyPixels(bandOf(source, rows), bandOf(destination, rows));
    }
}

}  // namespace imaging::kernels
