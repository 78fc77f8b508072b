#pragma once
// The looks whose output colour depends on each pixel's luma alone (the black-and-white photo
// effects, the monochrome tint), on the planes of a 4:2:0 picture: each pixel's luma from its
// colour as the RGBA path sees it (chroma shared by its 2 × 2 block, channels clipped to
// 0 .. 255), then a table from that luma to the output's luma sample, and each chroma sample the
// mean of its block's outputs (a constant 128 for grey looks). No RGBA picture at all. Any thread.
#include "imaging/FilterWorkspace.h"
#include "imaging/Plane.h"
#include "imaging/filters/ToneCurve.h"

namespace imaging::kernels {

// Writes chroma rows `chromaRows` of `destination` and the luma rows they cover with the colour
// (red[L], green[L], blue[L]) of each pixel's luma L (0 .. 255, rounded, Luma.h's weights).
// Words slot `first` and bytes slot `second` of the workspace are its own.
void applyLumaLookToPlanes(const ToneTable& red, const ToneTable& green, const ToneTable& blue,
                           const ConstPlanes420& source, const Planes420& destination,
                           RowRange chromaRows, FilterWorkspace& workspace);

}  // namespace imaging::kernels
