// CISepiaTone at its default intensity 1.0: the full sepia look, from the classic sepia colour
// matrix on the encoded values (grey g becomes roughly 1.35 g, 1.20 g, 0.94 g: a warm brown with
// red above green above blue). Alpha passes through.
#include <algorithm>

#include "imaging/filters/Kernels.h"
#include "imaging/filters/PixelLoop.h"

namespace imaging::kernels {
namespace {

// The matrix rows (0.393 0.769 0.189; 0.349 0.686 0.168; 0.272 0.534 0.131) in 1/1024 steps.
constexpr int kMatrix1024[3][3] = {{402, 787, 194}, {357, 702, 172}, {279, 547, 134}};

}  // namespace

void sepiaTone(ConstImageView source, ImageView destination, RowRange rows, FilterWorkspace&) {
    forEachPixel(
        source, destination, rows, [](const std::uint8_t* in, std::uint8_t* out, int, int) {
            const int r = in[0];
            const int g = in[1];
            const int b = in[2];
            for (int c = 0; c < 3; ++c) {
                const int value =
                    (kMatrix1024[c][0] * r + kMatrix1024[c][1] * g + kMatrix1024[c][2] * b + 512) >>
                    10;
                out[c] = static_cast<std::uint8_t>(std::min(value, 255));
            }
            out[3] = in[3];
        });
}

}  // namespace imaging::kernels
