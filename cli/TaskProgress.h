#pragma once
// Shows a running task's progress on the terminal until it finishes, and cancels it when the
// program is asked to stop (Ctrl+C, SIGTERM).
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace media {
class ExportSession;
}

namespace velora {
class RunningOperation;
}

namespace velora::cli {

// How the progress loop waits between looks: up to the time given, returning early when it can
// tell that the task has ended (the default sleeps the whole time).
using ProgressPause = std::function<void(std::chrono::milliseconds)>;

// Polls `progress` every 100 ms while `finished` is false, drawing a bar labelled `label`. Calls
// `cancel` once when an interruption arrives, then goes on waiting for the task to end.
void showProgressUntil(const std::string& label, const std::function<float()>& progress,
                       const std::function<bool()>& finished, const std::function<void()>& cancel,
                       const ProgressPause& pause = {});

// Shows `session`'s progress until it stops exporting, then waits for its completion to run.
void followExport(const std::string& label, media::ExportSession& session);

// Shows `running`'s progress until `finished` is true.
void followOperation(const std::string& label, RunningOperation& running,
                     const std::function<bool()>& finished, const ProgressPause& pause = {});

}  // namespace velora::cli
