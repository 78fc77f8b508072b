// CIPhotoEffectProcess: cool emphasis, like cross-processed film. A little more saturation; red is
// held back through the range while blue lifts, most in the shadows, so the picture leans to
// blue-cyan.
//
//   saturation 1.1
//   red:   0→0,  128→114, 255→240
//   green: 0→6,  128→130, 255→250
//   blue:  0→20, 128→148, 255→255
#include "imaging/filters/Kernels.h"
#include "imaging/filters/PhotoLook.h"
#include "imaging/filters/PlaneKernels.h"

namespace imaging::kernels {
namespace {

const PhotoLook& processLook() {
    static const PhotoLook look{
        1.1,
        toneTable({{0, 0}, {128, 114}, {255, 240}}),
        toneTable({{0, 6}, {128, 130}, {255, 250}}),
        toneTable({{0, 20}, {128, 148}, {255, 255}}),
    };
    return look;
}

}  // namespace

void photoEffectProcess(ConstImageView source, ImageView destination, RowRange rows,
                        FilterWorkspace&) {
    applyPhotoLook(processLook(), source, destination, rows);
}

void photoEffectProcessPlanes(const ConstPlanes420& source, const Planes420& destination,
                              RowRange chromaRows, FilterWorkspace& workspace) {
    applyPhotoLookToPlanes(processLook(), photoEffectProcess, source, destination, chromaRows,
                           workspace);
}

}  // namespace imaging::kernels
