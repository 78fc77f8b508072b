/*
 * Checks that the planes of a 4:2:0 picture are usable and agree in size, and copies rows between
 * planes.
 */
#include "imaging/Plane.h"

#include <cstring>

namespace imaging {
namespace {

bool isWellFormed(ConstPlaneView view) {
    if (view.width < 0 || view.height < 0) {
        return false;
    }
    // An empty plane passes whatever its pointer and stride; otherwise a negative stride fails
    // here too.
    return view.width == 0 || view.height == 0 ||
           (view.samples != nullptr && view.strideBytes >= view.width);
}

template <typename Picture>
bool planesAreWellFormed(const Picture& picture) {
    const auto& luma = picture.planes[kLumaPlane];
    for (int p = 0; p < kPlaneCount; ++p) {
        const ConstPlaneView plane = picture.planes[static_cast<std::size_t>(p)];
        if (!isWellFormed(plane)) {
            return false;
        }
        // Luma, at index 0, has already passed, so its size is not negative here. A 5 × 3 luma
        // needs 3 × 2 chroma.
        if (p != kLumaPlane &&
            (plane.width != (luma.width + 1) / 2 || plane.height != (luma.height + 1) / 2)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool isWellFormed(const ConstPlanes420& picture) {
    return planesAreWellFormed(picture);
}

bool isWellFormed(const Planes420& picture) {
    return planesAreWellFormed(picture);
}

void copySamples(ConstPlaneView source, PlaneView destination, RowRange rows) {
    for (int y = rows.first; y < rows.end; ++y) {
        // Moves only the width, leaving destination's row padding untouched; memmove allows both
        // rows to be the same memory.
        std::memmove(destination.row(y), source.row(y), static_cast<std::size_t>(source.width));
    }
}

}  // namespace imaging
