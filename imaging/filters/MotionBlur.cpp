// CIMotionBlur with its defaults, radius 20 and angle 0: the mean over the 41 pixels centred on
// each pixel along the direction of motion, which at angle 0 is the row — a purely horizontal
// smear, columns untouched.
#include "imaging/filters/BoxCascade.h"
#include "imaging/filters/Kernels.h"

namespace imaging::kernels {

void motionBlur(ConstImageView source, ImageView destination, FilterWorkspace& workspace) {
    constexpr BoxPass kAlongMotion{20, 0.0f};
    boxCascadeBlur(source, destination, {&kAlongMotion, 1}, {}, workspace);
}

}  // namespace imaging::kernels
