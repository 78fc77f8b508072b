#pragma once
// Runs a filter of the table on a picture with the platform's default parameters (the app never
// sets one). The output always has the source's size: spatial filters see the source as if it went
// on without limit by repeating its edge pixels, and their output is cropped back to the source's
// extent, so blurs neither shrink the picture nor darken its borders.
// Any thread; calls on different threads need different workspaces.
#include <optional>
#include <string_view>

#include "imaging/FilterTable.h"
#include "imaging/FilterWorkspace.h"
#include "imaging/Image.h"

namespace imaging {

enum class FilterStatus {
    filtered,     // the output was written
    noOutput,     // the filter makes no picture from an image alone: CIMaskedVariableBlur needs a
                  // mask image too, which the app never gives; nothing was written
    unknownName,  // no filter of the table has that name
};

// Filters `source` into `destination`, which must have the same size. The two may be the same
// pixels (a frame filtered in place) or overlap in any way. Returns filtered, or noOutput with
// `destination` untouched. Throws std::invalid_argument for a malformed view, differing sizes or
// a pixel scale outside (0, 1].
// `pixelScale` is the picture's size over the size the filter's lengths and positions in pixels
// are meant for (a preview of a bigger movie passes its scale): blur radii and the spot light's
// position shrink with it, so the picture looks like the full-size result scaled down.
FilterStatus applyFilter(FilterId id, ConstImageView source, ImageView destination,
                         FilterWorkspace& workspace, double pixelScale = 1.0);

// Whether the filter has lengths or positions in pixels (blurs, sharpening, noise reduction, the
// spot light), so that its result depends on the picture's size and on the pixel scale.
bool isSizeDependent(FilterId id);

// Whether the filter reads only the pixel it writes (a colour look), so that a picture may be
// filtered in place band by band.
bool readsOnlyItsOwnPixel(FilterId id);

// Filters `rows` of `destination` only, reading whichever source rows they need, so that the
// bands of one picture can be filtered at once on different threads (each with its own
// workspace) and together give what applyFilter gives. `source` and `destination` have the same
// size and must not overlap unless readsOnlyItsOwnPixel(id) and they are the same pixels.
// Returns filtered, or noOutput with `destination` untouched. Throws std::invalid_argument for a
// malformed view, differing sizes, rows outside the picture, overlap or a pixel scale outside
// (0, 1]; `pixelScale` as for applyFilter.
FilterStatus applyFilterToRows(FilterId id, ConstImageView source, ImageView destination,
                               RowRange rows, FilterWorkspace& workspace, double pixelScale = 1.0);

struct FilterResult {
    FilterStatus status = FilterStatus::unknownName;
    std::optional<Image> image;  // present exactly when status is filtered
};

// Filters a still into a new image; `name` is a platform name or a title of the table.
// "None" / "Original" gives a copy of the source. Throws std::invalid_argument for a malformed
// view.
FilterResult applyFilter(std::string_view name, ConstImageView source);
FilterResult applyFilter(FilterId id, ConstImageView source);

}  // namespace imaging
