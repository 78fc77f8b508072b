#pragma once
// The filters that also run on the planes of a 4:2:0 picture (a decoded video frame) instead of on
// RGBA, each plane at its own size: the box, disc, Gaussian and motion blurs, luminance sharpening,
// noise reduction, colour inversion and the clamp. Blurs and inversion are linear, so doing them
// to Y, Cb and Cr gives the picture doing them to R, G and B gives; sharpening and noise reduction
// judge by luma, which is the Y plane; the clamp with its defaults changes nothing. So a frame
// gives the picture its RGBA path gives, up to rounding and to the chroma being filtered at its
// own resolution, for a fraction of the work and without the two conversions.
// Any thread; calls on different threads need different workspaces.
#include "imaging/FilterTable.h"
#include "imaging/FilterWorkspace.h"
#include "imaging/Plane.h"

namespace imaging {

// Whether the filter runs on planes. `rowsAreTurned`: the picture is shown turned a quarter
// (the motion blur runs along the rows as shown, which are then the stored columns).
bool filtersPlanes(FilterId id, bool rowsAreTurned = false);

// Filters `rows` of plane `plane` (0 luma, 1 and 2 chroma) of `destination`, reading whichever
// source rows and planes they need, so that planes and bands of one picture can be filtered at
// once on different threads, each with its own workspace. Source and destination have the same
// sizes and never overlap. Throws std::invalid_argument for a filter that does not run on planes,
// malformed pictures, differing sizes or rows outside the plane.
void applyFilterToPlaneRows(FilterId id, const ConstPlanes420& source, const Planes420& destination,
                            int plane, RowRange rows, FilterWorkspace& workspace);

// All planes, whole: the same as every plane's rows in turn.
void applyFilterToPlanes(FilterId id, const ConstPlanes420& source, const Planes420& destination,
                         FilterWorkspace& workspace);

}  // namespace imaging
