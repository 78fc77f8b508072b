// CIGaussianBlur with its default radius 10, the Gaussian's standard deviation in pixels. Three
// box passes each way stand in for the Gaussian: their kernel has exactly its variance, is
// smooth and bell-shaped, and stays within 6 % of the Gaussian's peak value at every offset.
// At pixel scale s the deviation is 10·s; on a half-size chroma plane it is half as many pixels.
// A render's 4:2:0 planes are blurred at half their size (HalfSizeGaussian.h), which gives the
// same picture within two levels in about half the time.
#include "imaging/filters/BoxCascade.h"
#include "imaging/filters/HalfSizeGaussian.h"
#include "imaging/filters/Kernels.h"
#include "imaging/filters/PlaneKernels.h"

namespace imaging::kernels {
namespace {

constexpr double kRadius = 10.0;

}  // namespace

void gaussianBlur(ConstImageView source, ImageView destination, RowRange rows,
                  FilterWorkspace& workspace, double pixelScale) {
    const std::array<BoxPass, 3> passes = gaussianPasses(kRadius * pixelScale);
    boxCascadeBlur(source, destination, rows, passes, passes, workspace);
}

void gaussianBlurPlanes(const ConstPlanes420& source, const Planes420& destination, int plane,
                        RowRange rows, FilterWorkspace& workspace) {
    const auto p = static_cast<std::size_t>(plane);
    halfSizeGaussianBlur(source.planes[p], destination.planes[p], rows,
                         plane == kLumaPlane ? kRadius : kRadius / 2.0, workspace);
}

}  // namespace imaging::kernels
