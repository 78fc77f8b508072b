#pragma once
// The filters that also work on the planes of a 4:2:0 picture, each at the plane's own size
// (chroma at half the luma's), with the look their RGBA kernel gives: blurs are linear, so
// blurring Y, Cb and Cr is blurring R, G and B; luminance sharpening and noise reduction judge
// by luma, which is the Y plane; inverting is linear too, and the clamp with its defaults is
// the identity. A kernel writes `rows` of plane `plane` of `destination` (same
// sizes as the source, no overlap) and may read any row of any source plane.
// The colour looks work on all planes at once (a picture kernel): a call writes chroma rows
// `chromaRows` of both chroma planes and the luma rows they cover, [2·first, 2·end) within the
// luma's height. The black-and-white looks work from each pixel's luma (LumaLook.h); the other
// looks go through RGBA a strip at a time (RgbaStrip.h).
#include "imaging/FilterWorkspace.h"
#include "imaging/Plane.h"

namespace imaging::kernels {

using PlaneKernel = void (*)(const ConstPlanes420& source, const Planes420& destination, int plane,
                             RowRange rows, FilterWorkspace& workspace);

using PictureKernel = void (*)(const ConstPlanes420& source, const Planes420& destination,
                               RowRange chromaRows, FilterWorkspace& workspace);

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

void photoEffectChromePlanes(const ConstPlanes420& source, const Planes420& destination,
                             RowRange chromaRows, FilterWorkspace& workspace);
void photoEffectFadePlanes(const ConstPlanes420& source, const Planes420& destination,
                           RowRange chromaRows, FilterWorkspace& workspace);
void photoEffectInstantPlanes(const ConstPlanes420& source, const Planes420& destination,
                              RowRange chromaRows, FilterWorkspace& workspace);
void photoEffectNoirPlanes(const ConstPlanes420& source, const Planes420& destination,
                           RowRange chromaRows, FilterWorkspace& workspace);
void photoEffectProcessPlanes(const ConstPlanes420& source, const Planes420& destination,
                              RowRange chromaRows, FilterWorkspace& workspace);
void photoEffectTonalPlanes(const ConstPlanes420& source, const Planes420& destination,
                            RowRange chromaRows, FilterWorkspace& workspace);
void photoEffectTransferPlanes(const ConstPlanes420& source, const Planes420& destination,
                               RowRange chromaRows, FilterWorkspace& workspace);
void colorMonochromePlanes(const ConstPlanes420& source, const Planes420& destination,
                           RowRange chromaRows, FilterWorkspace& workspace);
// At full size, on the picture as stored: right for pictures shown as stored.
void spotLightPlanes(const ConstPlanes420& source, const Planes420& destination,
                     RowRange chromaRows, FilterWorkspace& workspace);

}  // namespace imaging::kernels
