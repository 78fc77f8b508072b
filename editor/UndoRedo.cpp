// Undo and redo of the applied edits: the session keeps snapshots of its list; an undo or a redo
// shows the list it comes to, from a render kept in this session or rendered again from the
// original. The top bar's two buttons follow.

#include "editing/EditingSession.h"
#include "editor/VideoEditController.h"
#include "ui/ProgressOverlay.h"
#include "ui/ToolButton.h"

#include <QDebug>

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
    if (const std::optional<QUrl> kept = keptRender(list)) {
        makeCurrent(*kept);
        showCurrentClip(StartPlayback::no);
        updateUndoRedo();
        return;
    }
    const QString what = QString::fromLatin1(editName(kind));
    QPointer<VideoEditController> self(this);
    auto stepBackAndSay = [self, stepBack](const QString& message) {
        (self->session_.get()->*stepBack)();
        self->services_.overlay.dismiss();
        self->showCurrentClip(StartPlayback::no);
        self->updateUndoRedo();
        self->showToast(message);
    };
    if (list.edits.empty()) {
        // The original was moved or deleted from outside: there is nothing to make it from.
        stepBackAndSay(tr("The clip on the other side of %1 is no longer there, so the clip stays "
                          "as it is.")
                           .arg(what));
        return;
    }
    // Written over by a later render, or removed from outside: made again from the original.
    renderList(
        list, workingFileFor(list), startOperation(QStringLiteral("Please wait...")),
        {[self](const QUrl& rendered) {
             self->services_.overlay.dismiss();
             self->makeCurrent(rendered);
             self->showCurrentClip(StartPlayback::no);
             self->updateUndoRedo();
         },
         [stepBackAndSay, what](const QString& reason) {
             qWarning().noquote() << "Undo or redo of" << what << "failed:" << reason;
             stepBackAndSay(tr("The clip on the other side of %1 could not be made again, so the "
                               "clip stays as it is: %2")
                                .arg(what, reason));
         },
         [stepBackAndSay] {
             stepBackAndSay(QStringLiteral("Cancelled. The clip is as it was."));
         }});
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
