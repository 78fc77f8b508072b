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
    std::string input;  // the movie the edit applies to
    // Where the result goes, replaced only once whole; empty: the tool's own working file.
    std::string output;
    media::FileType fileType = media::FileType::mpeg4;  // for the tools that take one (filter)
    // For a trim; `reencode` also keeps a speed change from copying the pictures.
    media::CutMethod cutMethod = media::CutMethod::smartCut;
    std::shared_ptr<RunningOperation> running;  // may be empty
};

// The file written, or the reason the step failed (a `cancelled` error after a cancel).
struct EditStepResult {
    std::optional<media::MediaError> error;
    std::string output;
};

// Applies `edit` as `request` says. A failed step leaves nothing of its own behind.
EditStepResult applyEditToFile(const Edit& edit, const EditStepRequest& request);

}  // namespace velora::editing
