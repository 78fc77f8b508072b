#pragma once
// The engine of the seven photo effects: a change of saturation around each pixel's luma, then a
// tone curve per channel. Each effect's file holds its own numbers and says what they are for.
#include "imaging/Image.h"
#include "imaging/Plane.h"
#include "imaging/filters/Kernels.h"
#include "imaging/filters/ToneCurve.h"

namespace imaging::kernels {

struct PhotoLook {
    double saturation = 1.0;  // 0 gives grey, 1 keeps the colour, above 1 strengthens it
    ToneTable red{};
    ToneTable green{};
    ToneTable blue{};
};

// The same curve on all three channels.
PhotoLook neutralLook(double saturation, const ToneTable& curve);

// Reads only the pixel it writes: destination may be source.
void applyPhotoLook(const PhotoLook& look, ConstImageView source, ImageView destination,
                    RowRange rows);

// The look on a 4:2:0 picture's planes (a picture kernel, see PlaneKernels.h): a black-and-white
// look from each pixel's luma (LumaLook.h), the others through an RGBA strip with `kernel`, the
// look's own RGBA kernel.
void applyPhotoLookToPlanes(const PhotoLook& look, Kernel kernel, const ConstPlanes420& source,
                            const Planes420& destination, RowRange chromaRows,
                            FilterWorkspace& workspace);

}  // namespace imaging::kernels
