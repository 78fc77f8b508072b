// CIBoxBlur with its default radius 10: the mean over the 21 × 21 square centred on each pixel;
// on a half-size chroma plane, over the square of the same extent (10.5 samples wide, the
// outermost taken at three quarters); on an RGBA picture at pixel scale s, over the square of the
// same extent, 21·s wide.
#include "imaging/filters/BoxCascade.h"
#include "imaging/filters/Kernels.h"
#include "imaging/filters/PlaneKernels.h"

namespace imaging::kernels {
namespace {

constexpr BoxPass kBox{10, 0.0f};

}  // namespace

void boxBlur(ConstImageView source, ImageView destination, RowRange rows,
             FilterWorkspace& workspace, double pixelScale) {
    const BoxPass box = scaledPass(kBox, pixelScale);
    boxCascadeBlur(source, destination, rows, {&box, 1}, {&box, 1}, workspace);
}

void boxBlurPlanes(const ConstPlanes420& source, const Planes420& destination, int plane,
                   RowRange rows, FilterWorkspace& workspace) {
    const BoxPass box = plane == kLumaPlane ? kBox : halfSizePass(kBox);
    const auto p = static_cast<std::size_t>(plane);
    boxCascadeBlur(source.planes[p], destination.planes[p], rows, {&box, 1}, {&box, 1}, workspace);
}

}  // namespace imaging::kernels
