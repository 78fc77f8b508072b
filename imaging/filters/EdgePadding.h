#pragma once
// The picture as the neighbourhood filters see it: extended beyond its edges by repeating the
// nearest edge pixel, so that every neighbour of every pixel can be read without a bounds check.
#include "imaging/FilterWorkspace.h"
#include "imaging/Image.h"
#include "imaging/Plane.h"

namespace imaging::kernels {

// A packed copy of the source's `rows` with `border` extra pixels on every side, kept in the
// workspace's bytes slot `slot`. Pixel (x, y) of the source is pixel
// (x + border, y − rows.first + border) of the copy.
ConstImageView padWithEdgePixels(ConstImageView source, RowRange rows, int border,
                                 FilterWorkspace& workspace, FilterWorkspace::Slot slot);

// The same for one plane.
ConstPlaneView padWithEdgeSamples(ConstPlaneView source, RowRange rows, int border,
                                  FilterWorkspace& workspace, FilterWorkspace::Slot slot);

}  // namespace imaging::kernels
