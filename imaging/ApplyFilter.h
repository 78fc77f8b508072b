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
