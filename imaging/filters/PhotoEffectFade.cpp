// CIPhotoEffectFade: diminished colour, like a print left in the sun. Saturation drops to 55 %,
// blacks lift to a milky grey and whites dim a little, so the whole picture loses depth.
//
//   saturation 0.55
//   curve (R, G, B): 0→40, 64→86, 128→134, 192→186, 255→232
#include "imaging/filters/Kernels.h"
#include "imaging/filters/PhotoLook.h"
#include "imaging/filters/PlaneKernels.h"

namespace imaging::kernels {
namespace {

const PhotoLook& fadeLook() {
    static const PhotoLook look =
        neutralLook(0.55, toneTable({{0, 40}, {64, 86}, {128, 134}, {192, 186}, {255, 232}}));
    return look;
}

}  // namespace

void photoEffectFade(ConstImageView source, ImageView destination, RowRange rows,
                     FilterWorkspace&) {
    applyPhotoLook(fadeLook(), source, destination, rows);
}

void photoEffectFadePlanes(const ConstPlanes420& source, const Planes420& destination,
                           RowRange chromaRows, FilterWorkspace& workspace) {
    applyPhotoLookToPlanes(fadeLook(), photoEffectFade, source, destination, chromaRows, workspace);
}

}  // namespace imaging::kernels
