/*
 * Puts the progress overlay up for a piece of work: an operation is first wrapped as a Work of two
 * functions, which the second overload shows.
 */
#include "editor/OperationOverlay.h"

#include "operations/RunningOperation.h"
#include "ui/ProgressOverlay.h"

namespace velora::editor {

void showOperationOverlay(ui::ProgressOverlay& overlay, const QString& status,
                          const std::shared_ptr<RunningOperation>& running) {
    ui::ProgressOverlay::Work work;
    if (running) {
        // The overlay holds the operation only while it shows it.
        work.progress = [running] { return running->progress(); };
        work.cancel = [running] { running->cancel(); };
    }
    showOperationOverlay(overlay, status, std::move(work));
}

void showOperationOverlay(ui::ProgressOverlay& overlay, const QString& status,
                          ui::ProgressOverlay::Work work) {
    // The resets come before the show, so that settings left from an earlier use do not carry over
    // to this one.
    overlay.resetDefaultStyle();
    overlay.resetDefaultAnimationType();
    overlay.resetDefaultMaskType();
    overlay.show(status, std::move(work));
}

}  // namespace velora::editor
