#pragma once
// The filters that also run on the planes of a 4:2:0 picture (a decoded video frame) instead of on
// RGBA, without the two conversions and at a fraction of the work. The box, disc, Gaussian and
// motion blurs, luminance sharpening, noise reduction, colour inversion and the clamp work on
// each plane at its own size: blurs and inversion are linear, so doing them to Y, Cb and Cr gives
// the picture doing them to R, G and B gives; sharpening and noise reduction judge by luma, which
// is the Y plane; the clamp with its defaults changes nothing. The colour looks (the photo
// effects, sepia, monochrome, posterize, the spot light) work on all planes at once: the
// black-and-white ones map the luma through a table, the others convert a strip of two rows at a
// time to RGBA, filter it and convert it back, chroma averaged over each 2 × 2 block. So a frame
// gives the picture its RGBA path gives, up to rounding and to the chroma being filtered at its own
// resolution. Any thread; calls on different threads need different workspaces.
#include "imaging/FilterTable.h"
#include "imaging/FilterWorkspace.h"
#include "imaging/Plane.h"

namespace imaging {

// Whether the filter runs on planes. `rowsAreTurned`: the picture is shown turned a quarter
// (the motion blur runs along the rows as shown, which are then the stored columns).
bool filtersPlanes(FilterId id, bool rowsAreTurned = false);
// The same for a picture stored turned `clockwiseDegrees` (0, 90, 180 or 270) from how it is
// shown: the spot light is aimed at a point of the picture as shown, so it works on planes only
// for pictures stored upright.
bool filtersTurnedPlanes(FilterId id, int clockwiseDegrees);

// The luma rows that chroma rows `chromaRows` cover in a picture `lumaHeight` rows high.
RowRange lumaRowsOf(RowRange chromaRows, int lumaHeight);

// Filters chroma rows `chromaRows` of both chroma planes of `destination` and the luma rows they
// cover (lumaRowsOf), reading whichever source rows and planes they need, so that bands of one
// picture can be filtered at once on different threads, each with its own workspace. Source and
// destination have the same sizes and never overlap. Throws std::invalid_argument for a filter
// that does not run on planes, malformed pictures, differing sizes or rows outside the chroma
// planes.
void applyFilterToPictureRows(FilterId id, const ConstPlanes420& source,
                              const Planes420& destination, RowRange chromaRows,
                              FilterWorkspace& workspace);

// All planes, whole: the same as every chroma row's band at once.
void applyFilterToPlanes(FilterId id, const ConstPlanes420& source, const Planes420& destination,
                         FilterWorkspace& workspace);

}  // namespace imaging
