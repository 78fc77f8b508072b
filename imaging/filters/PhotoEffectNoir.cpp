// CIPhotoEffectNoir: black and white with exaggerated contrast, like a film-noir still. Colour goes
// entirely (grey from luma) and a steep S-curve crushes the shadows and burns out the highlights.
//
//   saturation 0
//   curve: 0→0, 40→12, 128→124, 210→244, 255→255
#include "imaging/filters/Kernels.h"
#include "imaging/filters/PhotoLook.h"
#include "imaging/filters/PlaneKernels.h"

namespace imaging::kernels {
namespace {

const PhotoLook& noirLook() {
    static const PhotoLook look =
        neutralLook(0.0, toneTable({{0, 0}, {40, 12}, {128, 124}, {210, 244}, {255, 255}}));
    return look;
}

}  // namespace

void photoEffectNoir(ConstImageView source, ImageView destination, RowRange rows,
                     FilterWorkspace&) {
    applyPhotoLook(noirLook(), source, destination, rows);
}

void photoEffectNoirPlanes(const ConstPlanes420& source, const Planes420& destination,
                           RowRange chromaRows, FilterWorkspace& workspace) {
    applyPhotoLookToPlanes(noirLook(), photoEffectNoir, source, destination, chromaRows, workspace);
}

}  // namespace imaging::kernels
