/*
 * Picks a planar kernel by filter id and runs it on a range of rows in one plane, after checking
 * the filter, the pictures, the plane and the rows in that order. The same lookup answers whether
 * a filter can run on planes, so the two cannot disagree about which filters have a kernel. Whole
 * pictures go through the row function one plane at a time.
 */
#include "imaging/ApplyFilterToPlanes.h"

#include <stdexcept>

#include "imaging/filters/PlaneKernels.h"

namespace imaging {
namespace {

// Null means the filter has no planar form. Adding a case here is enough to make filtersPlanes
// report it and applyFilterToPlaneRows accept it.
kernels::PlaneKernel planeKernel(FilterId id) {
    switch (id) {
        case FilterId::colorClamp:
            return kernels::colorClampPlanes;
        case FilterId::colorInvert:
            return kernels::colorInvertPlanes;
        case FilterId::sharpenLuminance:
            return kernels::sharpenLuminancePlanes;
        case FilterId::boxBlur:
            return kernels::boxBlurPlanes;
        case FilterId::discBlur:
            return kernels::discBlurPlanes;
        case FilterId::gaussianBlur:
            return kernels::gaussianBlurPlanes;
        case FilterId::motionBlur:
            return kernels::motionBlurPlanes;
        case FilterId::noiseReduction:
            return kernels::noiseReductionPlanes;
        default:
            return nullptr;
    }
}

bool sameSizes(const ConstPlanes420& source, const Planes420& destination) {
    for (int p = 0; p < kPlaneCount; ++p) {
        const auto index = static_cast<std::size_t>(p);
        if (source.planes[index].width != destination.planes[index].width ||
            source.planes[index].height != destination.planes[index].height) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Only motion blur depends on the turn. The apply functions are not told about it, so a caller
// with a turned picture must ask here first and take another path when the answer is false.
bool filtersPlanes(FilterId id, bool rowsAreTurned) {
    return planeKernel(id) != nullptr && !(id == FilterId::motionBlur && rowsAreTurned);
}

void applyFilterToPlaneRows(FilterId id, const ConstPlanes420& source, const Planes420& destination,
                            int plane, RowRange rows, FilterWorkspace& workspace) {
    const kernels::PlaneKernel kernel = planeKernel(id);
    if (!kernel) {
        throw std::invalid_argument("imaging::applyFilterToPlaneRows: not a planar filter");
    }
    if (!isWellFormed(source) || !isWellFormed(destination) || !sameSizes(source, destination)) {
        throw std::invalid_argument("imaging::applyFilterToPlaneRows: malformed planes");
    }
    if (plane < 0 || plane >= kPlaneCount) {
        throw std::invalid_argument("imaging::applyFilterToPlaneRows: no such plane");
    }
    // The plane number has been checked by now, so indexing is within bounds. Rows count in this
    // plane's own height, which for chroma is smaller than the picture's.
    const ConstPlaneView in = source.planes[static_cast<std::size_t>(plane)];
    if (rows.first < 0 || rows.first > rows.end || rows.end > in.height) {
        throw std::invalid_argument("imaging::applyFilterToPlaneRows: rows outside the plane");
    }
    if (in.width == 0 || rows.count() == 0) {
        return;
    }
    // All planes are passed, not just the chosen one, so that a kernel can consult luma while it
    // writes chroma.
    kernel(source, destination, plane, rows, workspace);
}

void applyFilterToPlanes(FilterId id, const ConstPlanes420& source, const Planes420& destination,
                         FilterWorkspace& workspace) {
    for (int p = 0; p < kPlaneCount; ++p) {
        // Each plane gets its full height: in a picture of 480 rows, luma runs 0 to 480 and chroma
        // 0 to 240. An unsuitable filter or malformed picture throws on the first pass, before
        // anything is written.
        applyFilterToPlaneRows(id, source, destination, p,
                               {0, source.planes[static_cast<std::size_t>(p)].height}, workspace);
    }
}

}  // namespace imaging
