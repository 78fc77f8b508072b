// CIPhotoEffectInstant: the distorted colour of instant film. Slightly less saturated; the shadows
// lift and turn blue, the mid-tones and highlights turn warm yellow (blue held down, red pushed
// up), and whites never reach pure white.
//
//   saturation 0.9
//   red:   0→24, 64→86, 128→148, 192→208, 255→250
//   green: 0→20, 64→76, 128→136, 192→196, 255→240
//   blue:  0→48, 64→84, 128→124, 192→170, 255→212
#include "imaging/filters/Kernels.h"
#include "imaging/filters/PhotoLook.h"
#include "imaging/filters/PlaneKernels.h"

namespace imaging::kernels {
namespace {

const PhotoLook& instantLook() {
    static const PhotoLook look{
        0.9,
        toneTable({{0, 24}, {64, 86}, {128, 148}, {192, 208}, {255, 250}}),
        toneTable({{0, 20}, {64, 76}, {128, 136}, {192, 196}, {255, 240}}),
        toneTable({{0, 48}, {64, 84}, {128, 124}, {192, 170}, {255, 212}}),
    };
    return look;
}

}  // namespace

void photoEffectInstant(ConstImageView source, ImageView destination, RowRange rows,
                        FilterWorkspace&) {
    applyPhotoLook(instantLook(), source, destination, rows);
}

void photoEffectInstantPlanes(const ConstPlanes420& source, const Planes420& destination,
                              RowRange chromaRows, FilterWorkspace& workspace) {
    applyPhotoLookToPlanes(instantLook(), photoEffectInstant, source, destination, chromaRows,
                           workspace);
}

}  // namespace imaging::kernels
