// The editor's session as the screen loads: the editing session on the handed-over clip (or a
// project's or a recovered list on it, applied at once and rendered from the original in the
// background), the renders kept for undo, and the autosave that offers the list back after a
// crash.

#include "editing/EditingSession.h"
#include "editing/RenderCache.h"
#include "editing/SessionRecovery.h"
#include "editor/BackgroundRender.h"
#include "editor/VideoEditController.h"
#include "ui/ProgressOverlay.h"

#include <QDebug>

namespace velora::editor {

void VideoEditController::startSession() {
    std::string error;
    recovery_ = editing::SessionRecovery::start(&error);
    if (!recovery_) {
        qWarning().noquote() << "No autosave for this session:" << QString::fromStdString(error);
    }
    // Nothing can be undone under the overlay; the buttons say so once it is gone again.
    connect(&services_.overlay, &ui::ProgressOverlay::shownChanged, this,
            [this] { updateUndoRedo(); });
    const std::string source = selectedUrl.toLocalFile().toStdString();
    if (projectEdits && !projectEdits->edits.empty()) {
        editing::EditList list = *projectEdits;
        list.source = source;
        if (adoptSession(editing::EditingSession::fromList(list, &error))) {
            if (projectEditsRecovered) {
                session_->markNeverSaved();
            }
            applyProjectEdits();
            return;
        }
        showToast(
            tr("The project's edits cannot be applied: %1").arg(QString::fromStdString(error)));
    }
    if (!adoptSession(editing::EditingSession::open(source, &error))) {
        showToast(tr("This clip cannot be edited: %1").arg(QString::fromStdString(error)));
    }
}

bool VideoEditController::adoptSession(std::unique_ptr<editing::EditingSession> session) {
    session_ = std::move(session);
    if (!session_) {
        return false;
    }
    // Every change of the list is saved at once, so that a crash loses nothing applied.
    session_->setChangeListener([this] {
        if (recovery_) {
            recovery_->save(session_->list());
        }
        updateUndoRedo();
    });
    if (recovery_) {
        recovery_->save(session_->list());
    }
    updateUndoRedo();
    return true;
}

void VideoEditController::applyProjectEdits() {
    // The list is the session's from the start: a render that fails or is stopped leaves it
    // applied (and autosaved), the preview playing it live meanwhile.
    renderListInBackground();
    showCurrentClip(StartPlayback::yes);
}

}  // namespace velora::editor
