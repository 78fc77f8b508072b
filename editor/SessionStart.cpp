// The editor's session as the screen loads: the editing session on the handed-over clip (or a
// project's list on it, rendered once from the original under the overlay), the renders kept
// for undo, and the autosave that offers the list back after a crash.

#include "editing/EditingSession.h"
#include "editing/RenderCache.h"
#include "editing/SessionRecovery.h"
#include "editor/VideoEditController.h"
#include "ui/ProgressOverlay.h"

#include <QDebug>

namespace velora::editor {

void VideoEditController::startSession() {
    renders_ = std::make_unique<editing::RenderCache>();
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
            applyProjectEdits(list);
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

void VideoEditController::applyProjectEdits(const editing::EditList& list) {
    QPointer<VideoEditController> self(this);
    // The project could not be shown: the original without its edits, and why.
    auto startOver = [self](const QString& message) {
        std::string error;
        self->adoptSession(
            editing::EditingSession::open(self->selectedUrl.toLocalFile().toStdString(), &error));
        self->services_.overlay.dismiss();
        self->showCurrentClip(StartPlayback::no);
        self->showToast(message);
    };
    renderList(list, workingFileFor(list), startOperation(tr("Opening the project...")),
               {[self](const QUrl& rendered) {
                    self->services_.overlay.dismiss();
                    self->setCurrentClip(rendered);
                    self->showCurrentClip(StartPlayback::yes);
                },
                [startOver](const QString& reason) {
                    startOver(tr("The project's edits could not be made (%1); the clip is shown "
                                 "without them.")
                                  .arg(reason));
                },
                [startOver] {
                    startOver(tr("Cancelled. The clip is shown without the project's edits."));
                }});
}

}  // namespace velora::editor
