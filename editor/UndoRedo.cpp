// Undo and redo of the applied edits: the editor's side of its edit history (editor/history),
// the top bar's two buttons and what an undo or a redo does to the session.

#include "editor/VideoEditController.h"
#include "editor/history/EditHistory.h"
#include "operations/WorkingFiles.h"
#include "ui/ProgressOverlay.h"
#include "ui/ToolButton.h"

#include <QDebug>

#include <filesystem>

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
        const std::string edit = history_->undoName();
        showClipFromHistory(history_->undo(), &history::EditHistory::redo, edit);
    }
}

void VideoEditController::redoEdit() {
    if (canRedo()) {
        const std::string edit = history_->redoName();
        showClipFromHistory(history_->redo(), &history::EditHistory::undo, edit);
    }
}

void VideoEditController::showClipFromHistory(
    const std::optional<std::string>& clip,
    std::optional<std::string> (history::EditHistory::*stepBack)(), const std::string& edit) {
    if (clip && !std::filesystem::is_regular_file(*clip)) {
        // A clip the history only refers to (the user's source on a drive without hard links)
        // or a kept one was moved or deleted: an empty preview would help nobody.
        (history_.get()->*stepBack)();
        showToast(tr("The clip on the other side of %1 is no longer there, so the clip stays as "
                     "it is.")
                      .arg(QString::fromStdString(edit)));
    } else if (clip) {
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
