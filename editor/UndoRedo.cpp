// Undo and redo of the applied edits: the editor's side of its edit history (editor/history),
// the top bar's two buttons and what an undo or a redo does to the session.

#include "editor/VideoEditController.h"
#include "editor/history/EditHistory.h"
#include "operations/WorkingFiles.h"
#include "ui/ProgressOverlay.h"
#include "ui/ToolButton.h"

#include <QDebug>

namespace velora::editor {

const char* editName(Edit edit) {
    switch (edit) {
        case Edit::speed:
            return "Speed";
        case Edit::curve:
            return "Speed curve";
        case Edit::reverse:
            return "Reverse";
        case Edit::trim:
            return "Trim";
        case Edit::filter:
            return "Filter";
        case Edit::music:
            return "Music";
    }
    return "";
}

void VideoEditController::startHistory() {
    // The editor's own folder under Documents, beside the working files the edits write.
    history_ = std::make_unique<history::EditHistory>(documentsDirectory() + "/EditHistory");
    if (history_->folder().empty()) {
        qWarning("The edit history has no folder: edits cannot be undone in this session.");
        history_.reset();
    } else {
        history_->start(currentURL.toLocalFile().toStdString());
    }
    // Nothing can be undone under the overlay; the buttons say so once it is gone again.
    connect(&services_.overlay, &ui::ProgressOverlay::shownChanged, this,
            [this] { updateUndoRedo(); });
    updateUndoRedo();
}

bool VideoEditController::canUndo() const {
    return history_ && history_->canUndo() && openPanel_ == Panel::none &&
           !services_.overlay.isShown();
}

bool VideoEditController::canRedo() const {
    return history_ && history_->canRedo() && openPanel_ == Panel::none &&
           !services_.overlay.isShown();
}

void VideoEditController::undoEdit() {
    if (canUndo()) {
        showClipFromHistory(history_->undo());
    }
}

void VideoEditController::redoEdit() {
    if (canRedo()) {
        showClipFromHistory(history_->redo());
    }
}

void VideoEditController::showClipFromHistory(const std::optional<std::string>& clip) {
    if (clip) {
        musicToolView->hide();
        makeCurrent(QUrl::fromLocalFile(QString::fromStdString(*clip)));
        showCurrentClip(StartPlayback::no);
    }
    updateUndoRedo();
}

void VideoEditController::updateUndoRedo() {
    if (!undoBtn || !redoBtn) {
        return;
    }
    auto tip = [](const char* action, const std::string& edit, const char* keys) {
        const QString what =
            edit.empty() ? QString() : QStringLiteral(" ") + QString::fromStdString(edit);
        return QStringLiteral("%1%2 (%3)").arg(QLatin1String(action), what, QLatin1String(keys));
    };
    undoBtn->setEnabled(canUndo());
    redoBtn->setEnabled(canRedo());
    undoBtn->setToolTip(tip("Undo", history_ ? history_->undoName() : std::string(), "Ctrl+Z"));
    redoBtn->setToolTip(
        tip("Redo", history_ ? history_->redoName() : std::string(), "Ctrl+Shift+Z"));
}

}  // namespace velora::editor
