// CIBoxBlur with its default radius 10: the mean over the 21 × 21 square centred on each pixel
// (at pixel scale s, over a square of side 20·s + 1); on a half-size chroma plane, over the square
// of the same extent (10.5 samples wide, the outermost taken at three quarters).
#include "imaging/filters/BoxCascade.h"
#include "imaging/filters/Kernels.h"
#include "imaging/filters/PlaneKernels.h"

namespace imaging::kernels {
namespace {

constexpr double kRadius = 10.0;

}  // namespace

void boxBlur(ConstImageView source, ImageView destination, RowRange rows,
             FilterWorkspace& workspace, double pixelScale) {
    const BoxPass box = boxOfRadius(kRadius * pixelScale);
    boxCascadeBlur(source, destination, rows, {&box, 1}, {&box, 1}, workspace);
}

void boxBlurPlanes(const ConstPlanes420& source, const Planes420& destination, int plane,
                   RowRange rows, FilterWorkspace& workspace) {
    const BoxPass full = boxOfRadius(kRadius);
    const BoxPass box = plane == kLumaPlane ? full : halfSizePass(full);
    const auto p = static_cast<std::size_t>(plane);
    boxCascadeBlur(source.planes[p], destination.planes[p], rows, {&box, 1}, {&box, 1}, workspace);
}

}  // namespace imaging::kernels
