#pragma once
// The live filter preview's per-picture step: each picture the preview player shows, filtered in
// place through one filter of the strip. Any thread may run the handler (the player runs it on its
// decoding thread); make it on any.

#include "editor/Preview.h"
#include "imaging/FilterTable.h"

namespace velora::editor {

// The player's pictures are upright already, so directional filters need no turn.
PreviewPlayer::PictureHandler filterPictureHandler(imaging::FilterId filter);

}  // namespace velora::editor
