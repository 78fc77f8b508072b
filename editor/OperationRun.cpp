// The long operations under the overlay, as every tool starts and ends them: the overlay with
// the operation's progress and Cancel, and at the end the one question every tool asks first,
// whether the user cancelled it.

#include "editor/OperationOverlay.h"
#include "editor/VideoEditController.h"
#include "operations/RunningOperation.h"
#include "operations/WorkingFiles.h"
#include "ui/ProgressOverlay.h"

namespace velora::editor {

std::shared_ptr<RunningOperation> VideoEditController::startOperation(const QString& status) {
    auto running = std::make_shared<RunningOperation>();
    showOperationOverlay(services_.overlay, status, running);
    return running;
}

bool VideoEditController::operationCancelled(const std::shared_ptr<RunningOperation>& running,
                                             const QUrl& result) {
    if (!wasCancelled(running)) {
        return false;
    }
    // Finished before the cancel reached it: what it made goes.
    if (result.isValid()) {
        removeUnlessCurrent(result);
    }
    return true;
}

void VideoEditController::removeUnlessCurrent(const QUrl& made) {
    const std::string path = made.toLocalFile().toStdString();
    if (!path.empty() && !isSameFile(path, currentURL.toLocalFile().toStdString())) {
        deleteFile(path);
    }
}

void VideoEditController::showCancelled() {
    services_.overlay.dismiss();
    showToast(QStringLiteral("Cancelled. The clip is as it was."));
}

}  // namespace velora::editor
