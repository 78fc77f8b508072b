#pragma once
// One edit applied to a movie file by the tool that makes it alone (the speed, curve, reverse,
// trim, filter or music render), into a file of its own: one generation of the edit-by-edit
// route. Call from any thread; blocks until the tool has finished.
#include <memory>
#include <optional>
#include <string>

#include "editing/Edit.h"
#include "media/ExportSession.h"
#include "operations/RunningOperation.h"

namespace velora::editing {

struct EditStepRequest {
    std::string input;   // the movie the edit applies to
    std::string output;  // where the result goes; replaced only once whole
    media::FileType fileType = media::FileType::mpeg4;  // for the tools that take one (filter)
    media::CutMethod cutMethod = media::CutMethod::smartCut;  // for a trim
    std::shared_ptr<RunningOperation> running;                // may be empty
};

// The reason the step failed (a `cancelled` error after a cancel), or nothing once the output is
// written. A failed step leaves nothing of its own behind.
std::optional<media::MediaError> applyEditToFile(const Edit& edit, const EditStepRequest& request);

}  // namespace velora::editing
