#pragma once
// The progress overlay over a long operation: the three resets every show makes, the status, and
// the operation's progress and Cancel (see RunningOperation). GUI thread only.

#include "ui/ProgressOverlay.h"

#include <QString>

#include <memory>

namespace velora {
class RunningOperation;
}

namespace velora::editor {

// Shows `overlay` with `status` over `running` (a new operation not yet started, or one under
// way); without `running`, the status and spinner alone.
void showOperationOverlay(ui::ProgressOverlay& overlay, const QString& status,
                          const std::shared_ptr<RunningOperation>& running);
// The same over other work: `work`'s progress and cancel (ProgressOverlay::Work).
void showOperationOverlay(ui::ProgressOverlay& overlay, const QString& status,
                          ui::ProgressOverlay::Work work);

}  // namespace velora::editor
