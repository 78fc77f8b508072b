#pragma once
// The picture as the neighbourhood filters see it: extended beyond its edges by repeating the
// nearest edge pixel, so that every neighbour of every pixel can be read without a bounds check.
#include "imaging/FilterWorkspace.h"
#include "imaging/Image.h"

namespace imaging::kernels {

// A packed copy of `source` with `border` extra pixels on every side, kept in the workspace's
// bytes slot `slot`. Pixel (x, y) of the source is pixel (x + border, y + border) of the copy.
ConstImageView padWithEdgePixels(ConstImageView source, int border, FilterWorkspace& workspace,
                                 FilterWorkspace::Slot slot);

}  // namespace imaging::kernels
