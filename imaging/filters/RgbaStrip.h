#pragma once
// A 4:2:0 picture filtered by an RGBA kernel one chroma row at a time: the two luma rows a chroma
// row covers become a strip of RGBA pixels (each chroma sample shared by its 2 × 2 block, as a
// player shows it), the kernel filters the strip in place, and the strip goes back to luma per
// pixel and chroma averaged over each block. The strip stays in the cache, so the picture never
// exists as a whole RGBA frame. For the kernels that read only the pixel they write. Any thread;
// calls at once need workspaces of their own.
#include "imaging/FilterWorkspace.h"
#include "imaging/Plane.h"
#include "imaging/filters/Kernels.h"

namespace imaging::kernels {

// Writes chroma rows `chromaRows` of `destination` and the luma rows they cover; the same sizes
// as `source`, no overlap. Bytes slot `second` and words slot `first` of the workspace are its
// own; the kernel must leave them alone.
void filterPlanesThroughRgba(Kernel kernel, const ConstPlanes420& source,
                             const Planes420& destination, RowRange chromaRows,
                             FilterWorkspace& workspace);

// A kernel whose result depends on where a pixel lies: it filters `strip` in place, knowing that
// the strip's first row is row `firstRow` of a picture `pictureHeight` rows high.
using PlacedKernel = void (*)(ImageView strip, int firstRow, int pictureHeight,
                              FilterWorkspace& workspace);
void filterPlanesThroughRgba(PlacedKernel kernel, const ConstPlanes420& source,
                             const Planes420& destination, RowRange chromaRows,
                             FilterWorkspace& workspace);

// The picture kernel that goes through RGBA with `kernel`.
template <Kernel kernel>
void throughRgba(const ConstPlanes420& source, const Planes420& destination, RowRange chromaRows,
                 FilterWorkspace& workspace) {
    filterPlanesThroughRgba(kernel, source, destination, chromaRows, workspace);
}

}  // namespace imaging::kernels
