// Undo and redo of the applied edits: the session keeps snapshots of its list; an undo or a redo
// shows the list it comes to at once, from a render kept in this session or live from the
// original while it renders again in the background. The top bar's two buttons follow.

#include "editing/EditingSession.h"
#include "editor/VideoEditController.h"
#include "ui/ProgressOverlay.h"
#include "ui/ToolButton.h"

namespace velora::editor {

const char* editName(editing::EditKind kind) {
    switch (kind) {
        case editing::EditKind::speed:
            return "Speed";
        case editing::EditKind::curve:
            return "Speed curve";
        case editing::EditKind::reverse:
            return "Reverse";
        case editing::EditKind::trim:
            return "Trim";
        case editing::EditKind::filter:
            return "Filter";
        case editing::EditKind::music:
            return "Music";
    }
    return "";
}

bool VideoEditController::canUndo() const {
    return session_ && session_->canUndo() && openPanel_ == Panel::none &&
           !services_.overlay.isShown();
}

bool VideoEditController::canRedo() const {
    return session_ && session_->canRedo() && openPanel_ == Panel::none &&
           !services_.overlay.isShown();
}

void VideoEditController::undoEdit() {
    if (canUndo()) {
        const editing::EditKind kind = *session_->undoKind();
        session_->undo();
        showListFromHistory(&editing::EditingSession::redo, kind);
    }
}

void VideoEditController::redoEdit() {
    if (canRedo()) {
        const editing::EditKind kind = *session_->redoKind();
        session_->redo();
        showListFromHistory(&editing::EditingSession::undo, kind);
    }
}

void VideoEditController::showListFromHistory(bool (editing::EditingSession::*stepBack)(),
                                              editing::EditKind kind) {
    musicToolView->hide();
    const editing::EditList list = session_->list();
    if (list.edits.empty() && !keptRender(list)) {
        // The original was moved or deleted from outside: there is nothing to make it from.
        (session_.get()->*stepBack)();
        showCurrentClip(StartPlayback::no);
        updateUndoRedo();
        showToast(tr("The clip on the other side of %1 is no longer there, so the clip stays "
                     "as it is.")
                      .arg(QString::fromLatin1(editName(kind))));
        return;
    }
    // A render kept of the list is current at once; otherwise (written over by a later render,
    // or removed from outside) the list is made again from the original, and the running render
    // of the list left behind stops.
    renderListInBackground();
    showCurrentClip(StartPlayback::no);
    updateUndoRedo();
}

void VideoEditController::updateUndoRedo() {
    if (!undoBtn || !redoBtn) {
        return;
    }
    auto tip = [](const char* action, std::optional<editing::EditKind> kind, const char* keys) {
        const QString what =
            kind ? QStringLiteral(" ") + QString::fromLatin1(editName(*kind)) : QString();
        return QStringLiteral("%1%2 (%3)").arg(QLatin1String(action), what, QLatin1String(keys));
    };
    undoBtn->setEnabled(canUndo());
    redoBtn->setEnabled(canRedo());
    undoBtn->setToolTip(tip("Undo", session_ ? session_->undoKind() : std::nullopt, "Ctrl+Z"));
    redoBtn->setToolTip(
        tip("Redo", session_ ? session_->redoKind() : std::nullopt, "Ctrl+Shift+Z"));
}

}  // namespace velora::editor
