// CIPhotoEffectTonal: black and white without much change of contrast, like a plain monochrome
// print. Colour goes entirely (grey from luma); the curve only softens the very ends a touch.
//
//   saturation 0
//   curve: 0→8, 128→128, 255→248
#include "imaging/filters/Kernels.h"
#include "imaging/filters/PhotoLook.h"
#include "imaging/filters/PlaneKernels.h"

namespace imaging::kernels {
namespace {

const PhotoLook& tonalLook() {
    static const PhotoLook look = neutralLook(0.0, toneTable({{0, 8}, {128, 128}, {255, 248}}));
    return look;
}

}  // namespace

void photoEffectTonal(ConstImageView source, ImageView destination, RowRange rows,
                      FilterWorkspace&) {
    applyPhotoLook(tonalLook(), source, destination, rows);
}

void photoEffectTonalPlanes(const ConstPlanes420& source, const Planes420& destination,
                            RowRange chromaRows, FilterWorkspace& workspace) {
    applyPhotoLookToPlanes(tonalLook(), photoEffectTonal, source, destination, chromaRows,
                           workspace);
}

}  // namespace imaging::kernels
