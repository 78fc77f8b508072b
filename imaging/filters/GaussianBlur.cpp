// CIGaussianBlur with its default radius 10, the Gaussian's standard deviation in pixels. Three
// box passes each way stand in for the Gaussian: their kernel has exactly its variance, is
// smooth and bell-shaped, and stays within 6 % of the Gaussian's peak value at every offset.
// On a half-size chroma plane the deviation is half as many pixels, on an RGBA picture at pixel
// scale s, s times as many.
#include "imaging/filters/BoxCascade.h"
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
    static const std::array<BoxPass, 3> lumaPasses = gaussianPasses(kRadius);
    static const std::array<BoxPass, 3> chromaPasses = gaussianPasses(kRadius / 2.0);
    const auto& passes = plane == kLumaPlane ? lumaPasses : chromaPasses;
    const auto p = static_cast<std::size_t>(plane);
    boxCascadeBlur(source.planes[p], destination.planes[p], rows, passes, passes, workspace);
}

}  // namespace imaging::kernels
