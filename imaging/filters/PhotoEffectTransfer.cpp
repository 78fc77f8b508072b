// CIPhotoEffectTransfer: warm emphasis, like an old transfer print. A little more saturation; red
// lifts through the range while blue is held back, most in the highlights, so the picture leans
// to amber.
//
//   saturation 1.1
//   red:   0→12, 128→146, 255→255
//   green: 0→6,  128→130, 255→248
//   blue:  0→0,  128→108, 255→226
#include "imaging/filters/Kernels.h"
#include "imaging/filters/PhotoLook.h"
#include "imaging/filters/PlaneKernels.h"

namespace imaging::kernels {
namespace {

const PhotoLook& transferLook() {
    static const PhotoLook look{
        1.1,
        toneTable({{0, 12}, {128, 146}, {255, 255}}),
        toneTable({{0, 6}, {128, 130}, {255, 248}}),
        toneTable({{0, 0}, {128, 108}, {255, 226}}),
    };
    return look;
}

}  // namespace

void photoEffectTransfer(ConstImageView source, ImageView destination, RowRange rows,
                         FilterWorkspace&) {
    applyPhotoLook(transferLook(), source, destination, rows);
}

void photoEffectTransferPlanes(const ConstPlanes420& source, const Planes420& destination,
                               RowRange chromaRows, FilterWorkspace& workspace) {
    applyPhotoLookToPlanes(transferLook(), photoEffectTransfer, source, destination, chromaRows,
                           workspace);
}

}  // namespace imaging::kernels
