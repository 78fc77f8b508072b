/*
 * Picks the kernel that works directly on Y, Cb and Cr samples for a filter and runs it over one
 * band of a 4:2:0 picture. The two queries and the filtering all consult planarKernels, so what is
 * reported as planar and what is accepted cannot drift apart. Bands are counted in chroma rows and
 * the luma rows are derived from them, so bands with separate chroma rows also write separate luma
 * rows. Arguments are checked before a kernel is called, so a refused call leaves the destination
 * untouched.
 */
#include "imaging/ApplyFilterToPlanes.h"

#include <algorithm>
#include <stdexcept>

#include "imaging/filters/Kernels.h"
#include "imaging/filters/PlaneKernels.h"
#include "imaging/filters/RgbaStrip.h"

namespace imaging {
namespace {

// One of the two: a kernel per plane, or one that writes all planes at once.
struct PlanarKernels {
    // Called once per plane, with rows counted in that plane's own height.
    kernels::PlaneKernel plane = nullptr;
    // Called once per band, with chroma rows; it takes precedence if both pointers are set.
    kernels::PictureKernel picture = nullptr;

    explicit operator bool() const { return plane != nullptr || picture != nullptr; }
};

PlanarKernels planarKernels(FilterId id) {
    switch (id) {
        case FilterId::colorClamp:
            return {kernels::colorClampPlanes};
        case FilterId::colorInvert:
            return {kernels::colorInvertPlanes};
        case FilterId::sharpenLuminance:
            return {kernels::sharpenLuminancePlanes};
        case FilterId::boxBlur:
            return {kernels::boxBlurPlanes};
        case FilterId::discBlur:
            return {kernels::discBlurPlanes};
        case FilterId::gaussianBlur:
            return {kernels::gaussianBlurPlanes};
        case FilterId::motionBlur:
            return {kernels::motionBlurPlanes};
        case FilterId::noiseReduction:
            return {kernels::noiseReductionPlanes};
        case FilterId::photoEffectChrome:
            return {nullptr, kernels::photoEffectChromePlanes};
        case FilterId::photoEffectFade:
            return {nullptr, kernels::photoEffectFadePlanes};
        case FilterId::photoEffectInstant:
            return {nullptr, kernels::photoEffectInstantPlanes};
        case FilterId::photoEffectNoir:
            return {nullptr, kernels::photoEffectNoirPlanes};
        case FilterId::photoEffectProcess:
            return {nullptr, kernels::photoEffectProcessPlanes};
        case FilterId::photoEffectTonal:
            return {nullptr, kernels::photoEffectTonalPlanes};
        case FilterId::photoEffectTransfer:
            return {nullptr, kernels::photoEffectTransferPlanes};
        case FilterId::colorMonochrome:
            return {nullptr, kernels::colorMonochromePlanes};
        case FilterId::spotLight:
            return {nullptr, kernels::spotLightPlanes};
        case FilterId::sepiaTone:
            return {nullptr, kernels::throughRgba<kernels::sepiaTone>};
        case FilterId::colorPosterize:
            return {nullptr, kernels::throughRgba<kernels::colorPosterize>};
        // The original, the masked variable blur and the median filter end here; the empty pair
        // converts to false.
        default:
            return {};
    }
}

// Compares widths and heights only, so the strides of the two pictures may differ.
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

bool filtersPlanes(FilterId id, bool rowsAreTurned) {
    return static_cast<bool>(planarKernels(id)) && !(id == FilterId::motionBlur && rowsAreTurned);
}

bool filtersTurnedPlanes(FilterId id, int clockwiseDegrees) {
    switch (clockwiseDegrees) {
        case 0:
            return filtersPlanes(id);
        // After a half turn the rows as shown are still stored rows, so the motion blur stays
        // available.
        case 180:
            return filtersPlanes(id) && id != FilterId::spotLight;
        // Anything but 0 and 180 counts as a quarter turn, even 360, so angles must be reduced to
        // 0..270 first.
        default:
            return filtersPlanes(id, /*rowsAreTurned=*/true) && id != FilterId::spotLight;
    }
}

RowRange lumaRowsOf(RowRange chromaRows, int lumaHeight) {
    // The clamp matters for odd heights: with 5 luma rows there are 3 chroma rows, and chroma rows
    // [2, 3) give luma rows [4, 5), not [4, 6).
    return {std::min(2 * chromaRows.first, lumaHeight), std::min(2 * chromaRows.end, lumaHeight)};
}

void applyFilterToPictureRows(FilterId id, const ConstPlanes420& source,
                              const Planes420& destination, RowRange chromaRows,
                              FilterWorkspace& workspace) {
    const PlanarKernels kernels = planarKernels(id);
    if (!kernels) {
        throw std::invalid_argument("imaging::applyFilterToPictureRows: not a planar filter");
    }
    if (!isWellFormed(source) || !isWellFormed(destination) || !sameSizes(source, destination)) {
        throw std::invalid_argument("imaging::applyFilterToPictureRows: malformed planes");
    }
    const ConstPlaneView luma = source.planes[kLumaPlane];
    const int chromaHeight = source.planes[1].height;
    if (chromaRows.first < 0 || chromaRows.first > chromaRows.end ||
        chromaRows.end > chromaHeight) {
        throw std::invalid_argument("imaging::applyFilterToPictureRows: rows outside the planes");
    }
    // A picture without rows has no chroma rows either, so the count covers zero height too.
    if (luma.width == 0 || chromaRows.count() == 0) {
        return;
    }
    if (kernels.picture) {
        kernels.picture(source, destination, chromaRows, workspace);
        return;
    }
    kernels.plane(source, destination, kLumaPlane, lumaRowsOf(chromaRows, luma.height), workspace);
    for (int p = 1; p < kPlaneCount; ++p) {
        kernels.plane(source, destination, p, chromaRows, workspace);
    }
}

void applyFilterToPlanes(FilterId id, const ConstPlanes420& source, const Planes420& destination,
                         FilterWorkspace& workspace) {
    // The height is read unchecked here; the callee validates the planes before it uses the range.
    applyFilterToPictureRows(id, source, destination, {0, source.planes[1].height}, workspace);
}

}  // namespace imaging
