/*
 * Checks, allocates, copies and slices pictures described by a pointer, a size and a row stride.
 * Copies go row by row because the two strides may differ, and bands are views into the same
 * memory.
 */
#include "imaging/Image.h"

#include <cstring>
#include <stdexcept>

namespace imaging {

bool isWellFormed(ConstImageView view) {
    if (view.width < 0 || view.height < 0) {
        return false;
    }
    if (view.width == 0 || view.height == 0) {
        // An empty picture passes with any pointer and stride, so code that reads pixels must
        // handle zero sizes itself.
        return true;
    }
    return view.pixels != nullptr &&
           view.strideBytes >= std::ptrdiff_t{view.width} * kBytesPerPixel;
}

Image::Image(int width, int height) : width_(width), height_(height) {
    if (width < 0 || height < 0) {
        throw std::invalid_argument("imaging::Image: negative size");
    }
    // The sides are widened before multiplying: 50000 by 50000 would already overflow a 32-bit
    // int.
    pixels_.assign(
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * kBytesPerPixel, 0);
}

Image Image::copyOf(ConstImageView source) {
    if (!isWellFormed(source)) {
        throw std::invalid_argument("imaging::Image::copyOf: malformed view");
    }
    Image copy(source.width, source.height);
    copyPixels(source, copy.view());
    return copy;
}

void copyPixels(ConstImageView source, ImageView destination) {
    if (source.width != destination.width || source.height != destination.height) {
        throw std::invalid_argument("imaging::copyPixels: sizes differ");
    }
    const auto rowBytes = static_cast<std::size_t>(source.width) * kBytesPerPixel;
    for (int y = 0; y < source.height; ++y) {
        // memmove allows a row to overlap its own copy, but not a later source row. Padding bytes
        // in the destination stay untouched.
        std::memmove(destination.row(y), source.row(y), rowBytes);
    }
}

// Row 0 of the band is rows.first of the view. The range is not checked here, so the caller must
// do that.
ImageView bandOf(ImageView view, RowRange rows) {
    return {view.row(rows.first), view.width, rows.count(), view.strideBytes};
}

ConstImageView bandOf(ConstImageView view, RowRange rows) {
    return {view.row(rows.first), view.width, rows.count(), view.strideBytes};
}

}  // namespace imaging
