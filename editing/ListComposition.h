#pragma once
// An edit list folded into what one export of its source needs: the composition (the picture
// and sound timeline maps, music in place of the clip's sound where the list says), the times of
// the pictures where smooth slow motion builds them, and the filters every picture goes through.
// Plain values built on the caller's thread; the composition is then read by the export.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editing/Edit.h"
#include "imaging/FilterTable.h"
#include "media/Composition.h"

namespace velora::editing {

struct ListComposition {
    std::shared_ptr<media::Composition> composition;
    // Where the timeline's pictures start, in order (the source's, retimed; with smooth slow
    // motion, those the smooth edit builds, retimed by the edits after it).
    std::vector<media::Time> pictureTimes;
    bool smooth = false;    // pictureTimes are built from the motion where they miss the source's
    double frameRate = 30;  // the timeline's picture rate, for the encoder
    bool reversed = false;  // some of it plays backwards
    std::vector<imaging::FilterId> filters;  // in the list's order
    int displayRotationDegrees = 0;          // of the source's picture
};

// Folds `list`; nothing, with the reason for the user in `error`, when an edit cannot apply (as
// its tool would refuse it on the timeline as it stands) or the source cannot be read.
std::optional<ListComposition> composeList(const EditList& list, media::MediaError* error);

}  // namespace velora::editing
