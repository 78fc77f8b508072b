#pragma once
// The filters that also work on the planes of a 4:2:0 picture, each at the plane's own size
// (chroma at half the luma's), with the look their RGBA kernel gives: blurs are linear, so
// blurring Y, Cb and Cr is blurring R, G and B; luminance sharpening and noise reduction judge
// by luma, which is the Y plane; inverting is linear too, and the clamp with its defaults is
// the identity. A kernel writes `rows` of plane `plane` of `destination` (same
// sizes as the source, no overlap) and may read any row of any source plane.
#include "imaging/FilterWorkspace.h"
#include "imaging/Plane.h"

namespace imaging::kernels {

using PlaneKernel = void (*)(const ConstPlanes420& source, const Planes420& destination, int plane,
                             RowRange rows, FilterWorkspace& workspace);

void colorClampPlanes(const ConstPlanes420& source, const Planes420& destination, int plane,
                      RowRange rows, FilterWorkspace& workspace);
void colorInvertPlanes(const ConstPlanes420& source, const Planes420& destination, int plane,
                       RowRange rows, FilterWorkspace& workspace);
void sharpenLuminancePlanes(const ConstPlanes420& source, const Planes420& destination, int plane,
                            RowRange rows, FilterWorkspace& workspace);
void boxBlurPlanes(const ConstPlanes420& source, const Planes420& destination, int plane,
                   RowRange rows, FilterWorkspace& workspace);
void discBlurPlanes(const ConstPlanes420& source, const Planes420& destination, int plane,
                    RowRange rows, FilterWorkspace& workspace);
void gaussianBlurPlanes(const ConstPlanes420& source, const Planes420& destination, int plane,
                        RowRange rows, FilterWorkspace& workspace);
// Along the rows as the picture is stored: right for pictures shown as stored or upside down.
void motionBlurPlanes(const ConstPlanes420& source, const Planes420& destination, int plane,
                      RowRange rows, FilterWorkspace& workspace);
void noiseReductionPlanes(const ConstPlanes420& source, const Planes420& destination, int plane,
                          RowRange rows, FilterWorkspace& workspace);

}  // namespace imaging::kernels
