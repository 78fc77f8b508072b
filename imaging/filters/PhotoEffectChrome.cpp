// CIPhotoEffectChrome: exaggerated colour, like a vivid slide film. Saturation rises by 35 % and
// one gentle S-curve on every channel deepens the shadows and lifts the highlights, so colours look
// punchier without a cast.
//
//   saturation 1.35
//   curve (R, G, B): 0→0, 64→54, 128→128, 192→204, 255→255
#include "imaging/filters/Kernels.h"
#include "imaging/filters/PhotoLook.h"
#include "imaging/filters/PlaneKernels.h"

namespace imaging::kernels {
namespace {

const PhotoLook& chromeLook() {
    static const PhotoLook look =
        neutralLook(1.35, toneTable({{0, 0}, {64, 54}, {128, 128}, {192, 204}, {255, 255}}));
    return look;
}

}  // namespace

void photoEffectChrome(ConstImageView source, ImageView destination, RowRange rows,
                       FilterWorkspace&) {
    applyPhotoLook(chromeLook(), source, destination, rows);
}

void photoEffectChromePlanes(const ConstPlanes420& source, const Planes420& destination,
                             RowRange chromaRows, FilterWorkspace& workspace) {
    applyPhotoLookToPlanes(chromeLook(), photoEffectChrome, source, destination, chromaRows,
                           workspace);
}

}  // namespace imaging::kernels
