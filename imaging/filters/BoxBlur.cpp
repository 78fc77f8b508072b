// CIBoxBlur with its default radius 10: the mean over the 21 × 21 square centred on each pixel.
#include "imaging/filters/BoxCascade.h"
#include "imaging/filters/Kernels.h"

namespace imaging::kernels {

void boxBlur(ConstImageView source, ImageView destination, FilterWorkspace& workspace) {
    constexpr BoxPass kBox{10, 0.0f};
    boxCascadeBlur(source, destination, {&kBox, 1}, {&kBox, 1}, workspace);
}

}  // namespace imaging::kernels
