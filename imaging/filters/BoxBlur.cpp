// CIBoxBlur with its default radius 10: the mean over the 21 × 21 square centred on each pixel
// (at pixel scale s, over a square of side 20·s + 1).
#include "imaging/filters/BoxCascade.h"
#include "imaging/filters/Kernels.h"

namespace imaging::kernels {

void boxBlur(ConstImageView source, ImageView destination, FilterWorkspace& workspace,
             double pixelScale) {
    const BoxPass box = boxOfRadius(10.0 * pixelScale);
    boxCascadeBlur(source, destination, {&box, 1}, {&box, 1}, workspace);
}

}  // namespace imaging::kernels
