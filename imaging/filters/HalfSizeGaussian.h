#pragma once
// A wide Gaussian blur of one plane, computed at half the plane's size: the plane brought down
// (a [1 3 3 1] / 8 filter each way, which lets through almost nothing a blur this wide would
// keep), blurred there by the box cascade, and brought back up by linear interpolation. The
// three steps' variances add up to the Gaussian's, and a quarter of the samples go through the
// cascade: the same picture within a few levels, at about half the cost. A plane under 4 sigma
// on a side, mostly border, is blurred at its own size. Any thread; bands of
// rows may be blurred at once with workspaces of their own and give the whole plane's result.
#include "imaging/FilterWorkspace.h"
#include "imaging/Image.h"
#include "imaging/Plane.h"

namespace imaging::kernels {

// Blurs output `rows` of `source` into `destination` (same size, no overlap) with a Gaussian of
// standard deviation `sigma` pixels (a few at least: the steps' own spread, 1.2 pixels, is part
// of it). Uses the
// workspace's first float slot (the cascade) and its second byte and float slots.
void halfSizeGaussianBlur(ConstPlaneView source, PlaneView destination, RowRange rows, double sigma,
                          FilterWorkspace& workspace);

}  // namespace imaging::kernels
