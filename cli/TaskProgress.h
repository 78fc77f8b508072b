#pragma once
// Shows a running task's progress on the terminal until it finishes.
#include <functional>
#include <string>

namespace media {
class ExportSession;
}

namespace velora::cli {

// Polls `progress` every 100 ms while `finished` is false, drawing a bar labelled `label`.
void showProgressUntil(const std::string& label, const std::function<float()>& progress,
                       const std::function<bool()>& finished);

// Shows `session`'s progress until it stops exporting, then waits for its completion to run.
void followExport(const std::string& label, media::ExportSession& session);

}  // namespace velora::cli
