// CIMotionBlur with its defaults, radius 20 and angle 0: the mean over the 41 pixels centred on
// each pixel along the direction of motion, which at angle 0 is the row — a purely horizontal
// smear, columns untouched (at pixel scale s, over 40·s + 1 pixels).
#include "imaging/filters/BoxCascade.h"
#include "imaging/filters/Kernels.h"

namespace imaging::kernels {

void motionBlur(ConstImageView source, ImageView destination, FilterWorkspace& workspace,
                double pixelScale) {
    const BoxPass alongMotion = boxOfRadius(20.0 * pixelScale);
    boxCascadeBlur(source, destination, {&alongMotion, 1}, {}, workspace);
}

}  // namespace imaging::kernels
