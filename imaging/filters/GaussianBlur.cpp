// CIGaussianBlur with its default radius 10, the Gaussian's standard deviation in pixels. Three
// box passes each way stand in for the Gaussian: their kernel has exactly its variance, is
// smooth and bell-shaped, and stays within 6 % of the Gaussian's peak value at every offset.
// At pixel scale s the deviation is 10·s.
#include "imaging/filters/BoxCascade.h"
#include "imaging/filters/Kernels.h"

namespace imaging::kernels {

void gaussianBlur(ConstImageView source, ImageView destination, FilterWorkspace& workspace,
                  double pixelScale) {
    const std::array<BoxPass, 3> passes = gaussianPasses(10.0 * pixelScale);
    boxCascadeBlur(source, destination, passes, passes, workspace);
}

}  // namespace imaging::kernels
