// CIMotionBlur with its defaults, radius 20 and angle 0: the mean over the 41 pixels centred on
// each pixel along the direction of motion, which at angle 0 is the row — a purely horizontal
// smear, columns untouched. On a half-size chroma plane, and on an RGBA picture at pixel scale s,
// the run has the same extent (41·s pixels).
#include "imaging/filters/BoxCascade.h"
#include "imaging/filters/Kernels.h"
#include "imaging/filters/PlaneKernels.h"

namespace imaging::kernels {
namespace {

constexpr BoxPass kAlongMotion{20, 0.0f};

}  // namespace

void motionBlur(ConstImageView source, ImageView destination, RowRange rows,
                FilterWorkspace& workspace, double pixelScale) {
    const BoxPass alongMotion = scaledPass(kAlongMotion, pixelScale);
    boxCascadeBlur(source, destination, rows, {&alongMotion, 1}, {}, workspace);
}

void motionBlurPlanes(const ConstPlanes420& source, const Planes420& destination, int plane,
                      RowRange rows, FilterWorkspace& workspace) {
    const BoxPass run = plane == kLumaPlane ? kAlongMotion : halfSizePass(kAlongMotion);
    const auto p = static_cast<std::size_t>(plane);
    boxCascadeBlur(source.planes[p], destination.planes[p], rows, {&run, 1}, {}, workspace);
}

}  // namespace imaging::kernels
