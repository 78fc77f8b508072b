// The one road from an applied edit to the current clip: the edit applied to the session at once
// and the whole list rendered from the original into the tool's working file behind the screen
// (or a render of that list kept from earlier in the session taken), the render made current
// when it ends. Undo, redo and a project's opening render their lists the same way. Save and the
// trim panel, which need the file, wait for it.

#include "editing/EditingSession.h"
#include "editing/RenderCache.h"
#include "editor/BackgroundRender.h"
#include "editor/OperationOverlay.h"
#include "editor/VideoEditController.h"
#include "operations/Uuid.h"
#include "operations/WorkingFiles.h"
#include "ui/MainQueue.h"
#include "ui/ProgressOverlay.h"

#include <QDebug>

namespace velora::editor {
namespace {

QUrl fileUrl(const std::string& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path));
}

}  // namespace

std::string VideoEditController::workingFileFor(const editing::EditList& list) const {
    if (list.edits.empty()) {
        return list.source;
    }
    switch (editing::editKind(list.edits.back())) {
        case editing::EditKind::speed:
        case editing::EditKind::curve:
            return workingfiles::speedVideo();
        case editing::EditKind::filter:
            return workingfiles::effectVideo(makeUuidString());
        case editing::EditKind::trim:
            return workingfiles::trimOutput();
        case editing::EditKind::reverse:
        case editing::EditKind::music:
            return workingfiles::newVideo();
    }
    return workingfiles::newVideo();
}

void VideoEditController::rememberRender(const editing::EditList& list, const std::string& path) {
    renders_->remember(list, path);
    sessionRenders_.insert(path);
}

std::optional<QUrl> VideoEditController::keptRender(const editing::EditList& list) const {
    const std::optional<std::string> kept = backgroundRender_->keptRender(list);
    return kept ? std::optional<QUrl>(fileUrl(*kept)) : std::nullopt;
}

bool VideoEditController::isCurrentClipOfList() const {
    if (!session_) {
        return true;  // no session: the handed-over clip is all there is
    }
    const std::optional<std::string> kept = backgroundRender_->keptRender(session_->list());
    return kept && isSameFile(*kept, currentURL.toLocalFile().toStdString());
}

bool VideoEditController::applyInBackground(const editing::Edit& edit, AppliedPreview preview,
                                            QString* refusal) {
    std::string reason;
    if (!session_ || !session_->apply(edit, &reason)) {
        const QString why = QString::fromStdString(reason);
        if (refusal) {
            *refusal = why;
        } else {
            showToast(why.isEmpty() ? tr("This edit cannot be applied.")
                                    : tr("This edit cannot be applied: %1").arg(why));
        }
        return false;
    }
    renderListInBackground();
    switch (preview) {
        case AppliedPreview::play:
            showCurrentClip(StartPlayback::yes);
            break;
        case AppliedPreview::pause:
            showCurrentClip(StartPlayback::no);
            break;
        case AppliedPreview::leave:
            showUnappliedResult(PreviewContent::currentClip);
            break;
    }
    updateUndoRedo();
    return true;
}

bool VideoEditController::renderListInBackground() {
    if (!session_) {
        return false;
    }
    const editing::EditList list = session_->list();
    return backgroundRender_->start(list, workingFileFor(list));
}

void VideoEditController::listRendered(const editing::EditList& list, const std::string& path) {
    sessionRenders_.insert(path);
    if (!session_ || list != session_->list()) {
        return;  // an earlier list's, kept for undo and redo
    }
    // The preview goes on as it is: the list it plays live shows these very pictures, and a new
    // player on the file would restart what the user is watching. Rebuilt later, it plays the
    // file.
    setCurrentClip(fileUrl(path));
    if (afterRender_) {
        const std::function<void()> then = std::move(afterRender_);
        afterRender_ = nullptr;
        services_.overlay.dismiss();
        then();
    }
}

void VideoEditController::listRenderFailed(const editing::EditList& list, const QString& reason) {
    if (!session_ || list != session_->list()) {
        return;
    }
    qWarning().noquote() << "The list's render failed:"
                         << (reason.isEmpty() ? "no reason" : reason);
    if (afterRender_) {
        afterRender_ = nullptr;
        services_.overlay.dismiss();
    }
    showToast(reason.isEmpty()
                  ? tr("The edits are kept, but their clip could not be made.")
                  : tr("The edits are kept, but their clip could not be made: %1").arg(reason));
}

void VideoEditController::whenListRendered(const QString& status, std::function<void()> then) {
    if (isCurrentClipOfList() || (renderListInBackground() && isCurrentClipOfList())) {
        then();
        return;
    }
    afterRender_ = std::move(then);
    QPointer<VideoEditController> self(this);
    ui::ProgressOverlay::Work work;
    work.progress = [self] { return self ? self->backgroundRender_->progress() : 0.0f; };
    // Only the waiting stops: the render goes on behind the screen.
    work.cancel = [self] {
        ui::runOnMain(self, [self] {
            self->afterRender_ = nullptr;
            self->services_.overlay.dismiss();
        });
    };
    showOperationOverlay(services_.overlay, status, std::move(work));
}

void VideoEditController::stopRendering(std::function<void()> stopped) {
    afterRender_ = nullptr;
    backgroundRender_->cancel(std::move(stopped));
}

}  // namespace velora::editor
