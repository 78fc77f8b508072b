// The editor's session state in one place: which panel is open, which clip is current, what the
// preview shows and whether save is offered. Tools change the state only through these steps, so
// that the preview never shows one clip while save hands over another, and no closing of a panel
// or choice of a tool drops or adopts an edit silently.

#include "editing/EditingSession.h"
#include "editor/EditorLayout.h"
#include "editor/VideoEditController.h"
#include "editor/WorkingFileSweeping.h"
#include "ui/BottomConstraint.h"
#include "ui/Tags.h"
#include "ui/Theme.h"
#include "ui/ToolButton.h"

#include <QLabel>
#include <QPushButton>

namespace velora::editor {

void VideoEditController::makeCurrent(const QUrl& clip) {
    currentURL = clip;
    asset = media::Asset::open(currentURL.toLocalFile().toStdString());
}

void VideoEditController::setCurrentClip(const QUrl& clip) {
    makeCurrent(clip);
    if (session_ && !session_->list().edits.empty()) {
        const editing::EditKind last = editing::editKind(session_->list().edits.back());
        if (last == editing::EditKind::speed || last == editing::EditKind::curve) {
            speedURL = clip;
        }
    }
    updateUndoRedo();
    // Filter results nothing reaches any more go; the session's own renders (its undo and
    // redo show them again) and the current clip stay.
    std::vector<std::string> keep(sessionRenders_.begin(), sessionRenders_.end());
    keep.push_back(clip.toLocalFile().toStdString());
    sweepWorkingFilesInBackground(keep);
}

void VideoEditController::showCurrentClip(StartPlayback start) {
    removePlayerViewSubviews();
    // The applied list: its render once it is made, live from the original until then (no
    // edit: the original itself).
    const bool rendered = !session_ || session_->list().edits.empty() || isCurrentClipOfList();
    if (rendered || !refreshListPreview(session_->list(), AddPreviewView::yes, start)) {
        refreshPreview(currentURL, AddPreviewView::yes, start);
    }
    previewContent_ = PreviewContent::currentClip;
    unappliedMark_->hide();
}

void VideoEditController::showUnappliedResult(PreviewContent content) {
    previewContent_ = content;
    const bool unapplied = content != PreviewContent::currentClip;
    unappliedMark_->setVisible(unapplied);
    if (unapplied) {
        placeUnappliedMark();
        unappliedMark_->raise();
    }
}

bool VideoEditController::showPendingEdit(StartPlayback start, QString* error) {
    std::shared_ptr<PreviewPlayer> pending =
        services_.preview.makeListPlayer(session_->listWithPending(), error);
    if (!pending) {
        return false;
    }
    removePlayerViewSubviews();
    showPlayer(std::move(pending), AddPreviewView::yes, start);
    showUnappliedResult(PreviewContent::pendingEdit);
    return true;
}

bool VideoEditController::tryPendingEdit(const editing::Edit& edit, StartPlayback start,
                                         QString* reason) {
    if (!session_) {
        return false;
    }
    const std::optional<editing::Edit> before = session_->pending();
    std::string refusal;
    if (session_->setPending(edit, &refusal) && showPendingEdit(start, reason)) {
        return true;
    }
    if (!refusal.empty()) {
        *reason = QString::fromStdString(refusal);
    }
    // Refused, or not playable: the edit tried before stays pending, as it is on show.
    if (before) {
        session_->setPending(*before);
    } else {
        session_->dropPending();
    }
    return false;
}

void VideoEditController::setOpenPanel(Panel panel) {
    openPanel_ = panel;
    saveBtn->setVisible(isSaveOffered(panel));
    updateUndoRedo();
}

void VideoEditController::closePanelWithoutApplying() {
    switch (openPanel_) {
        case Panel::none:
            return;
        case Panel::speed:
            speedViewBottomConstraint->animateConstant(panel::speedHidden);
            dropPendingSpeed();
            break;
        case Panel::filter:
            filterViewBottomConstraint->animateConstant(panel::filterHidden);
            dropPendingFilter();
            break;
        case Panel::trim:
            if (playerTrim) {
                playerTrim->pause();
            }
            trimView->hide();
            break;
    }
    setOpenPanel(Panel::none);
    if (previewContent_ != PreviewContent::currentClip) {
        showCurrentClip(StartPlayback::no);
    }
}

void VideoEditController::pauseEveryPlayer() {
    if (player) {
        player->pause();
    }
    if (const std::shared_ptr<PreviewPlayer> shown = vcPlayer->player()) {
        shown->pause();
    }
    if (playerTrim) {
        playerTrim->pause();
    }
}

void VideoEditController::selectTool(ui::ToolButton* chosen, int senderTag) {
    const Tool tools[] = {Tool::speed, Tool::filter, Tool::reverse, Tool::trim, Tool::music};
    ui::ToolButton* buttons[] = {speedBtn, filterBtn, reverseBtn, trimBtn, musicBtn};
    Tool tool = Tool::speed;
    for (int i = 0; i < 5; ++i) {
        buttons[i]->setSelected(buttons[i] == chosen);
        if (buttons[i] == chosen) {
            tool = tools[i];
        }
    }
    const ToolSelection& row = toolSelection(tool);
    // One tool at a time: the panel of another tool closes unapplied, so its result can
    // neither stay on show nor be adopted later by mistake.
    if (openPanel_ != row.opens) {
        closePanelWithoutApplying();
    }
    musicToolView->setVisible(row.musicChoices == MusicChoices::shown);
    if (row.preview == PreviewChange::paused) {
        pauseEveryPlayer();  // the one on show too, whichever clip it plays
    }
    for (QLabel* caption : bottomView->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        setCaptionColor(caption, ui::tagOf(caption) == senderTag ? ui::theme::highlight
                                                                 : ui::theme::primaryText);
    }
    animatePanels(row.speedPanel, row.filterPanel);
    if (row.opens != Panel::none) {
        setOpenPanel(row.opens);
    }
}

void VideoEditController::buildUnappliedMark() {
    unappliedMark_ = new QLabel(QStringLiteral("Preview · not applied yet"), containerView);
    unappliedMark_->setObjectName(QStringLiteral("unappliedMark"));
    unappliedMark_->setAttribute(Qt::WA_TransparentForMouseEvents);
    unappliedMark_->setStyleSheet(
        QStringLiteral("#unappliedMark { background: %1; color: white; font-size: 12px; "
                       "font-weight: 600; padding: 4px 10px; border-radius: 11px; }")
            .arg(ui::theme::highlight.darker(140).name()));
    unappliedMark_->adjustSize();
    unappliedMark_->hide();
}

void VideoEditController::placeUnappliedMark() {
    const QRect area = playerView->geometry();
    unappliedMark_->move(area.left() + (area.width() - unappliedMark_->width()) / 2,
                         area.top() + 8);
}

}  // namespace velora::editor
