#pragma once
// The live filter preview's per-picture step: each picture the preview player shows, filtered in
// place through one filter of the strip so that it looks as the rendered movie will, scaled to
// the preview. Any thread may run the handler (the player runs it on its decoding thread); make
// it on any.

#include "editor/Preview.h"
#include "imaging/FilterTable.h"

#include <QSize>

namespace media {
class Asset;
}

namespace velora::editor {

// `movieSize` is the upright size of the movie's pictures, the size the render filters at. A
// smaller preview picture is filtered with the filter's lengths and positions scaled to it; a
// picture at least as big is filtered at the movie's size and scaled back. The player's pictures
// are upright already, so directional filters need no turn.
PreviewPlayer::PictureHandler filterPictureHandler(imaging::FilterId filter, QSize movieSize);

// The upright size of the movie's first picture track; empty without one.
QSize uprightPictureSize(const media::Asset& movie);

}  // namespace velora::editor
